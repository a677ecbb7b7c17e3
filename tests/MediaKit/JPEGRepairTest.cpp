/*
 * Runs photo repair from end to end: sample JPEGs are cut, zeroed or overwritten, and the returned
 * bytes, the Result and often the decoded pixels are compared with what the intact original gives.
 * A photo comes back unchanged, gets its end closed, has its header rebuilt from surviving
 * segments and a reference, or is refused with one of three texts. Offsets are found in the intact
 * photo and then used on the damaged copy, which works because zeroing and overwriting keep the
 * length.
 */
#include "JPEGSamples.h"
#include "MediaKit/JPEGRepair.h"
#include "MediaKit/MediaError.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using ByteKit::Bytes;
using Fix = JPEGRepair::Result::Fix;
using JPEGSamples::prefix;

namespace MediaKit {

// GoogleTest finds this through the argument's namespace, so a failed comparison prints the fields
// instead of raw bytes. It has to stay in MediaKit for that.
void PrintTo(const JPEGRepair::Result& result, std::ostream* out) {
    *out << "fix " << int(result.fix) << ", " << result.width << " x " << result.height << ", borrowed {";
    for (const auto& item : result.borrowed) *out << " \"" << item << "\"";
    *out << " }" << (result.incomplete ? ", incomplete" : "");
}

} // namespace MediaKit

namespace {

// The refusal texts are compared word for word with what the repair throws, so a change in wording
// has to be made in both places.
const std::string notJPEGText = "This doesn't look like a JPEG photo.";
const std::string needsReferenceText = "This photo's header is damaged. Add a good photo taken on the same camera with "
                                       "the same settings, and Mendra will rebuild it.";
const std::string scansLostText = "This photo's picture data is damaged from its start, so Mendra can't rebuild it.";

// Turns a refusal into its text. Only MediaError is caught, and its kind must be unsupported;
// another exception ends the test.
std::string repairFailure(const Bytes& data, const std::optional<Bytes>& reference) {
    try {
        JPEGRepair().repair(data, reference ? std::optional<JPEGRepair::Data>(*reference) : std::nullopt);
    } catch (const MediaError& error) {
        EXPECT_EQ(error.kind(), MediaError::Kind::unsupported);
        return error.what();
    }
    // Matches none of the refusal texts, so a repair that unexpectedly succeeds fails the caller's
    // comparison.
    return "no failure";
}

// For repairs that should succeed: a refusal isn't caught here and fails the test.
std::pair<Bytes, JPEGRepair::Result> repaired(const Bytes& data, const std::optional<Bytes>& reference) {
    return JPEGRepair().repair(data, reference ? std::optional<JPEGRepair::Data>(*reference) : std::nullopt);
}

// Overwrites [from, to) with zeros.
Bytes zeroed(Bytes data, std::size_t from, std::size_t to) {
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(from), data.begin() + static_cast<std::ptrdiff_t>(to), 0);
    return data;
}

// Overwrites [from, to) with bytes that are no marker's, as a stray write leaves them.
Bytes overwritten(Bytes data, std::size_t from, std::size_t to) {
    // A fixed seed makes the noise the same on each run, so a failure can be repeated.
    std::uint32_t noise = 12345;
    for (std::size_t at = from; at < to; ++at) {
        noise = noise * 1103515245 + 12345;
        // Takes bits 16 to 23 of the state and lowers 0xFF to 0xFE. Markers begin with 0xFF, so
        // none can arise inside the range.
        data[at] = static_cast<std::uint8_t>(std::min<std::uint32_t>(noise >> 16 & 0xFF, 0xFE));
    }
    return data;
}


Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes suffix(const Bytes& data, std::size_t from) {
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(from), data.end());
}

// The offset just past a photo's own segment with the given marker (not its thumbnail's).
std::size_t endOfOwn(const Bytes& photo, std::uint8_t marker) {
    const auto all = JPEGRepair::parseHeader(photo)->all({marker});
    // The segment's bytes start at its offset, so the sum is the first byte after it. The photo
    // must have such a segment.
    return all.back().offset + all.back().bytes.size();
}

// Where the scan header begins. The scanStart used elsewhere lies after that header, at the coded
// data.
std::size_t ownScan(const Bytes& photo) { return JPEGRepair::parseHeader(photo)->sos.offset; }

} // namespace

TEST(JPEGRepair, WholePhotosComeBackUnchanged) {
    // A different picture, so anything wrongly taken from it would show in the bytes.
    const Bytes reference = JPEGSamples::encoded({}, 64, 48, 1);
    for (const auto& options : std::vector<std::vector<std::string>>{{}, {"-progressive"}, {"-arithmetic"}}) {
        const Bytes whole = JPEGSamples::encoded(options);
        // Bytes after the end of the image belong to the file and must be returned too.
        const Bytes withTrailer = [&] {
            Bytes data = whole;
            data.insert(data.end(), {'t', 'a', 'i', 'l'});
            return data;
        }();
        for (const auto& data : {whole, withTrailer}) {
            for (const auto& ref : {std::optional<Bytes>{}, std::optional<Bytes>{reference}}) {
                const auto [bytes, result] = repaired(data, ref);
                EXPECT_EQ(bytes, data);
                EXPECT_EQ(result, (JPEGRepair::Result{Fix::none, 64, 48, {}, false}));
            }
        }
    }
}

TEST(JPEGRepair, CutOffPhotosGetTheirEndClosed) {
    const Bytes whole = JPEGSamples::encoded({}, 96, 64);
    const std::size_t scanStart = JPEGRepair::parseHeader(whole)->scanStart;
    const std::size_t cutAt = (scanStart + whole.size()) / 2;

    Bytes zeroPadded = prefix(whole, cutAt);
    // Zeros at the end stand for space that was never filled. They must go before the end is
    // closed, so the result equals closing the unpadded cut.
    zeroPadded.insert(zeroPadded.end(), 300, 0);
    const auto [closed, result] = repaired(zeroPadded, std::nullopt);
    EXPECT_EQ(closed, JPEGRepair::closeEnd(prefix(whole, cutAt)));
    // Two bytes are added for the end marker, and one is taken away if the kept data ended in
    // 0xFF.
    EXPECT_EQ(closed.size(), cutAt + 2 - (whole[cutAt - 1] == 0xFF ? 1 : 0));
    EXPECT_EQ(result, (JPEGRepair::Result{Fix::closedEnd, 96, 64, {}, true}));
    EXPECT_FALSE(JPEGSamples::decodedByDjpeg(closed).empty());

    // A cut right after a 0xFF loses that byte, so the file does not end 0xFF 0xFF 0xD9.
    std::size_t ffAt = scanStart;
    while (whole[ffAt] != 0xFF || whole[ffAt + 1] != 0x00) ++ffAt;
    // Coded data writes the value 0xFF as 0xFF 0x00, and this cut falls between the two.
    const auto [afterFF, _] = repaired(prefix(whole, ffAt + 1), std::nullopt);
    EXPECT_EQ(afterFF, joined(prefix(whole, ffAt), {0xFF, 0xD9}));
}

TEST(JPEGRepair, CutsThatDecodersNoticeAreClosedWhereThePictureStops) {
    const Bytes progressive = JPEGSamples::cameraPhoto({"-progressive"}, 320, 240);
    const Bytes restarts = JPEGSamples::cameraPhoto({"-restart", "1"}, 320, 240);
    const Bytes arithmetic = JPEGSamples::cameraPhoto({"-arithmetic"}, 320, 240);
    // Later searches start at the photo's own scan, so they can't stop at markers in the thumbnail
    // or the header.
    const std::size_t firstScan = ownScan(progressive);
    const std::size_t laterTables = JPEGSamples::find(progressive, 0xC4, firstScan);
    const std::size_t laterScan = JPEGSamples::find(progressive, 0xDA, laterTables);
    // A cut here ends on a finished restart interval, so no half-coded block gives it away.
    const std::size_t restart = JPEGSamples::find(restarts, 0xD3, ownScan(restarts));

    struct Case {
        const char* name;
        Bytes cut;
        Bytes closed; // what the repair returns
    };
    // In the first two cases the cut falls inside a segment, and the whole partial segment must
    // go: ten bytes into the tables, the file is closed where those tables began. In the last two
    // the cut is in picture data and all bytes up to it are kept.
    const Case cases[] = {
        {"inside the tables between two scans", prefix(progressive, laterTables + 10),
         JPEGRepair::closeEnd(prefix(progressive, laterTables))},
        {"inside the header of a later scan", prefix(progressive, laterScan + 6),
         JPEGRepair::closeEnd(prefix(progressive, laterScan))},
        {"right before a restart marker", prefix(restarts, restart), JPEGRepair::closeEnd(prefix(restarts, restart))},
        {"in arithmetic-coded data", prefix(arithmetic, arithmetic.size() / 2),
         JPEGRepair::closeEnd(prefix(arithmetic, arithmetic.size() / 2))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JPEGRepair().diagnose(c.cut), JPEGRepair::Diagnosis::truncated) << c.name;
        const auto [closed, result] = repaired(c.cut, std::nullopt);
        EXPECT_EQ(result.fix, Fix::closedEnd) << c.name;
        EXPECT_EQ(closed, c.closed) << c.name;
        EXPECT_FALSE(JPEGSamples::decodedByDjpeg(closed).empty()) << c.name;
    }
}

TEST(JPEGRepair, CloseEnd) {
    EXPECT_EQ(JPEGRepair::closeEnd({}), (Bytes{0xFF, 0xD9}));
    EXPECT_EQ(JPEGRepair::closeEnd(Bytes(9, 0)), (Bytes{0xFF, 0xD9}));
    // The zeros go first, then the bare 0xFF they leave at the end, and then the end marker is
    // added.
    EXPECT_EQ(JPEGRepair::closeEnd(Bytes{1, 0xFF, 0, 0}), (Bytes{1, 0xFF, 0xD9}));
    EXPECT_EQ(JPEGRepair::closeEnd(Bytes{1, 2}), (Bytes{1, 2, 0xFF, 0xD9}));
}

TEST(JPEGRepair, RebuildsAHeaderFromSurvivingSegmentsAndAReference) {
    // The original's start of image, application and quantization segments are lost; its frame, Huffman
    // tables and restart interval survive. The reference shares its settings but shows another picture.
    const std::vector<std::string> settings{"-restart", "2"};
    const Bytes original = JPEGSamples::encoded(settings, 96, 64);
    const Bytes reference = JPEGSamples::encoded(settings, 96, 64, 3);
    // Zeros run up to the frame, which wipes the quantization tables but leaves the frame and what
    // follows it.
    const Bytes damaged = zeroed(original, 0, JPEGSamples::find(original, 0xC0));

    const auto [rebuilt, result] = repaired(damaged, reference);
    // Only the quantization tables are listed as borrowed. The lost application segment isn't, and
    // the size comes from the surviving frame.
    EXPECT_EQ(result, (JPEGRepair::Result{Fix::rebuiltHeader, 96, 64, {"quantization tables"}, false}));
    EXPECT_EQ(JPEGRepair().diagnose(rebuilt), JPEGRepair::Diagnosis::healthy);
    // The pixels can match exactly because the reference was encoded with the same settings and so
    // has the same quantization tables.
    EXPECT_EQ(JPEGSamples::decodedByDjpeg(rebuilt), JPEGSamples::decodedByDjpeg(original));
    // Keeps the comparison above from passing on two empty results.
    EXPECT_FALSE(JPEGSamples::decodedByDjpeg(rebuilt).empty());

    // With no reference, one that is no JPEG, or one that ends before its Huffman tables, the same
    // text asks for a good photo.
    EXPECT_EQ(repairFailure(damaged, std::nullopt), needsReferenceText);
    EXPECT_EQ(repairFailure(damaged, Bytes(200, 0x33)), needsReferenceText);
    EXPECT_EQ(repairFailure(damaged, prefix(reference, JPEGSamples::find(reference, 0xC4))), needsReferenceText);
}

TEST(JPEGRepair, BorrowsWhatIsMissing) {
    const Bytes original = JPEGSamples::encoded({}, 96, 64);
    const Bytes reference = JPEGSamples::encoded({}, 96, 64, 2);
    const Bytes restartReference = JPEGSamples::encoded({"-restart", "1"}, 96, 64, 2);
    const Bytes restartOriginal = JPEGSamples::encoded({"-restart", "1"}, 96, 64);
    const std::size_t sos = JPEGSamples::find(original, 0xDA);
    const std::size_t restartSos = JPEGSamples::find(restartOriginal, 0xDA);

    struct Case {
        const char* name;
        const Bytes& original;
        Bytes damaged;
        Bytes reference;
        std::vector<std::string> borrowed;
    };
    // The borrowed names are compared in order. A restart interval may be borrowed only if the
    // data holds restart markers, since otherwise the decoder would wait for markers that never
    // come. Borrowed Huffman tables fit here because these photos are encoded without -optimize.
    const Case cases[] = {
        {"everything before the scan lost", original, zeroed(original, 0, sos), reference,
         {"image size and layout", "quantization tables", "Huffman tables"}},
        {"no restart interval borrowed for data without restart markers", original, zeroed(original, 0, sos),
         restartReference, {"image size and layout", "quantization tables", "Huffman tables"}},
        {"restart interval borrowed for data with restart markers", restartOriginal,
         zeroed(restartOriginal, 0, restartSos), restartReference,
         {"image size and layout", "quantization tables", "Huffman tables", "restart interval"}},
    };
    for (const auto& c : cases) {
        const Bytes expectedPixels = JPEGSamples::decodedByDjpeg(c.original);
        const auto [rebuilt, result] = repaired(c.damaged, c.reference);
        EXPECT_EQ(result.borrowed, c.borrowed) << c.name;
        EXPECT_EQ(result.fix, Fix::rebuiltHeader) << c.name;
        EXPECT_EQ(JPEGSamples::decodedByDjpeg(rebuilt), expectedPixels) << c.name;
    }
}

TEST(JPEGRepair, SalvagesOnlyWholeSegmentsAfterTheLastEndOfImage) {
    const Bytes original = JPEGSamples::encoded({}, 96, 64);
    const std::size_t dqt = JPEGSamples::find(original, 0xDB);
    const std::size_t sof = JPEGSamples::find(original, 0xC0);
    const std::size_t sos = JPEGSamples::find(original, 0xDA);

    // The start of image and application segment gone: quantization, frame and Huffman tables are salvaged.
    const auto salvaged = JPEGRepair::salvageSegments(zeroed(original, 0, dqt), sos);
    std::vector<std::uint8_t> markers;
    for (const auto& segment : salvaged) markers.push_back(segment.marker);
    // Two quantization tables, the frame, and four Huffman tables, each in a segment of its own
    // and in file order.
    EXPECT_EQ(markers, (std::vector<std::uint8_t>{0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4}));
    // Offsets count from the start of the data given, not from the first segment found.
    EXPECT_EQ(salvaged.front().offset, dqt);

    // An end of image after the tables hides them.
    Bytes hidden = zeroed(original, 0, dqt);
    // The end marker overwrites the last two bytes of the second quantization table, right before
    // the frame. Both quantization tables then lie before an end of image and are left out.
    hidden[sof - 2] = 0xFF;
    hidden[sof - 1] = 0xD9;
    markers.clear();
    for (const auto& segment : JPEGRepair::salvageSegments(hidden, sos)) markers.push_back(segment.marker);
    EXPECT_EQ(markers, (std::vector<std::uint8_t>{0xC0, 0xC4, 0xC4, 0xC4, 0xC4}));

    // The second argument is where the search ends, so 0 leaves nothing to search.
    EXPECT_TRUE(JPEGRepair::salvageSegments(original, 0).empty());
    EXPECT_TRUE(JPEGRepair::salvageSegments(Bytes{0xFF, 0xDB, 0x00, 0x02, 0x00}, 5).empty()); // length below 3
}

TEST(JPEGRepair, IncompleteSalvagedTablesAreReplacedWhole) {
    // The original's second quantization table is lost: both come from the reference, as one set.
    const Bytes original = JPEGSamples::encoded({}, 96, 64);
    const Bytes reference = JPEGSamples::encoded({}, 96, 64, 1);
    // Starting 2 bytes past the first marker makes the search find the second table instead of the
    // first again.
    const std::size_t secondDqt = JPEGSamples::find(original, 0xDB, JPEGSamples::find(original, 0xDB) + 2);
    Bytes damaged = zeroed(original, 0, JPEGSamples::find(original, 0xDB));
    // Wipes only the second table and leaves the first one intact.
    damaged = zeroed(damaged, secondDqt, JPEGSamples::find(original, 0xC0));

    const auto [rebuilt, result] = repaired(damaged, reference);
    EXPECT_EQ(result.borrowed, (std::vector<std::string>{"quantization tables"}));
    std::vector<Bytes> tables, referenceTables;
    for (const auto& table : JPEGRepair::parseHeader(rebuilt)->all({0xDB})) tables.push_back(table.bytes);
    for (const auto& table : JPEGRepair::parseHeader(reference)->all({0xDB})) referenceTables.push_back(table.bytes);
    // The surviving first table must not be mixed with a borrowed second one, so the rebuilt set
    // has to equal the reference's.
    EXPECT_EQ(tables, referenceTables);
    // Shows that the comparison was between two real tables and not two empty lists.
    EXPECT_EQ(referenceTables.size(), 2u);
}

TEST(JPEGRepair, RebuiltEndsAreClosedOnlyWhenCut) {
    const Bytes original = JPEGSamples::encoded({}, 96, 64);
    const Bytes reference = JPEGSamples::encoded({}, 96, 64, 1);
    const std::size_t sos = JPEGSamples::find(original, 0xDA);
    const Bytes damaged = zeroed(original, 0, sos);

    const auto whole = repaired(damaged, reference);
    EXPECT_FALSE(whole.second.incomplete);
    // The length of the coded data with its end. The rebuilt header may differ in length from the
    // original, so the two files are compared backwards from their ends.
    const std::size_t picture = original.size() - JPEGRepair::parseHeader(original)->scanStart;
    EXPECT_TRUE(std::equal(original.end() - static_cast<std::ptrdiff_t>(picture), original.end(),
                           whole.first.end() - static_cast<std::ptrdiff_t>(picture), whole.first.end()));

    // Taking 40 bytes off the end removes the end marker and some picture data, so the rebuild has
    // to close the file as well.
    const auto cut = repaired(prefix(damaged, original.size() - 40), reference);
    EXPECT_TRUE(cut.second.incomplete);
    EXPECT_TRUE(JPEGRepair::hasEnd(cut.first));
    EXPECT_FALSE(JPEGSamples::decodedByDjpeg(cut.first).empty());
}

TEST(JPEGRepair, RefusesWhatItCannotMend) {
    EXPECT_EQ(repairFailure(Bytes(5000, 0x42), std::nullopt), notJPEGText);
    // A good reference can't stand in for an empty photo: there is nothing of the photo to
    // rebuild.
    EXPECT_EQ(repairFailure({}, JPEGSamples::encoded({})), notJPEGText);

    // A colour photo's header rebuilt from a grey reference does not decode, so the repair fails.
    const Bytes colour = JPEGSamples::encoded({}, 96, 64);
    const Bytes grey = JPEGSamples::encoded({"-grayscale"}, 96, 64);
    // The surviving scan header names three colour components, but the grey frame defines only
    // one.
    EXPECT_EQ(repairFailure(zeroed(colour, 0, JPEGSamples::find(colour, 0xDA)), grey), needsReferenceText);
}

TEST(JPEGRepair, ProgressiveRebuildsKeepEveryScanInOrder) {
    const std::vector<std::string> settings{"-progressive"};
    const Bytes original = JPEGSamples::cameraPhoto(settings, 320, 240);
    const Bytes reference = JPEGSamples::cameraPhoto(settings, 320, 240, 2);
    // Progressive pictures carry Huffman tables made for their own data, so those must survive.
    const Bytes damaged = zeroed(original, 0, JPEGRepair::parseHeader(original)->all({0xC4}).front().offset);

    const auto [rebuilt, result] = repaired(damaged, reference);
    // Huffman tables are missing from the borrowed list, which shows that the photo's own were
    // used.
    EXPECT_EQ(result, (JPEGRepair::Result{Fix::rebuiltHeader, 320, 240,
                                          {"image size and layout", "quantization tables"}, false}));
    EXPECT_EQ(JPEGSamples::decodedByDjpeg(rebuilt), JPEGSamples::decodedByDjpeg(original));

    // Cut off in a later scan: what survives decodes as the original cut at the same place.
    const std::size_t cutAt = original.size() * 3 / 4;
    const auto [closed, cutResult] = repaired(prefix(damaged, cutAt), reference);
    EXPECT_TRUE(cutResult.incomplete);
    // The expected pixels come from the undamaged header with the same cut, so any difference is
    // due to the rebuilt header.
    EXPECT_EQ(JPEGSamples::decodedByDjpeg(closed),
              JPEGSamples::decodedByDjpeg(JPEGRepair::closeEnd(prefix(original, cutAt))));

    // Without its first scan the progression cannot be rebuilt.
    EXPECT_EQ(repairFailure(zeroed(original, 0, ownScan(original) + 20), reference), scansLostText);
}

TEST(JPEGRepair, IntactFramesAndTablesAreKeptWhateverFollowsThem) {
    // The two photos have width and height swapped, so a frame wrongly taken from the reference
    // shows up in the reported size.
    const Bytes portrait = JPEGSamples::cameraPhoto({}, 240, 320);
    const Bytes landscape = JPEGSamples::cameraPhoto({}, 320, 240, 1);
    // Another quality means other quantization tables. Using them in place of the surviving ones
    // would change the pixels.
    const Bytes otherQuality = JPEGSamples::cameraPhoto({"-quality", "90"}, 320, 240, 2);

    struct Case {
        const char* name;
        const Bytes& original;
        Bytes damaged;
        const Bytes& reference;
        std::vector<std::string> borrowed;
    };
    // The damage runs from the end of the named segment to the scan header. Both zeros and noise
    // are tried, because what follows an intact segment must not make the repair give it up.
    const Case cases[] = {
        {"portrait with zeros after its frame", portrait, zeroed(portrait, endOfOwn(portrait, 0xC0), ownScan(portrait)),
         landscape, {"Huffman tables"}},
        {"portrait overwritten after its frame", portrait,
         overwritten(portrait, endOfOwn(portrait, 0xC0), ownScan(portrait)), landscape, {"Huffman tables"}},
        {"zeros after its quantization tables", landscape,
         zeroed(landscape, endOfOwn(landscape, 0xDB), ownScan(landscape)), otherQuality,
         {"image size and layout", "Huffman tables"}},
    };
    for (const auto& c : cases) {
        const auto [rebuilt, result] = repaired(c.damaged, c.reference);
        // The expected size is read from the original, never from the reference.
        const auto size = JPEGRepair::parseHeader(c.original)->dimensions();
        EXPECT_EQ(result, (JPEGRepair::Result{Fix::rebuiltHeader, size->width, size->height, c.borrowed, false}))
            << c.name;
        EXPECT_EQ(JPEGSamples::decodedByDjpeg(rebuilt), JPEGSamples::decodedByDjpeg(c.original)) << c.name;
    }
}

TEST(JPEGRepair, RebuildsThatDoNotDecodeCleanlyAreRefused) {
    const Bytes optimized = JPEGSamples::encoded({"-optimize"}, 96, 64);
    const Bytes otherTables = JPEGSamples::encoded({"-optimize"}, 96, 64, 3);
    const Bytes small = JPEGSamples::encoded({}, 64, 48);
    const Bytes large = JPEGSamples::encoded({}, 96, 64, 1);
    // Zeroes everything before the photo's own scan header, so the frame and the tables can come
    // only from the reference.
    const auto headerLost = [](const Bytes& photo) { return zeroed(photo, 0, ownScan(photo)); };

    struct Case {
        const char* name;
        Bytes damaged;
        const Bytes& reference;
    };
    // These references are valid JPEGs that don't fit the data. Optimized Huffman tables suit only
    // their own picture, a smaller frame leaves data over, and a larger one runs out of data.
    const Case cases[] = {
        {"Huffman tables of another picture", headerLost(optimized), otherTables},
        {"the frame of a smaller picture", headerLost(large), small},
        {"the frame of a larger picture", headerLost(small), large},
    };
    for (const auto& c : cases) EXPECT_EQ(repairFailure(c.damaged, c.reference), needsReferenceText) << c.name;
}

TEST(JPEGRepair, APhotoCutInsideItsHeaderIsNotItsThumbnail) {
    const Bytes photo = JPEGSamples::cameraPhoto({}, 320, 240);
    const Bytes reference = JPEGSamples::cameraPhoto({}, 320, 240, 2);
    const auto header = JPEGRepair::parseHeader(photo);
    // The photo's own first quantization table. The thumbnail lies before it, so each cut below
    // keeps the thumbnail whole.
    const std::size_t quantization = header->all({0xDB}).front().offset;

    // The cuts fall before the tables, inside the first one, after the frame and inside the scan
    // header. In each the thumbnail is the only complete picture left, and it must not be returned
    // as the photo.
    for (const std::size_t cutAt : {quantization, quantization + 30, endOfOwn(photo, 0xC0) + 10, ownScan(photo) + 6}) {
        const Bytes cut = prefix(photo, cutAt);
        // The reference doesn't help, since none of the photo's own picture data is left.
        EXPECT_EQ(repairFailure(cut, reference), notJPEGText) << cutAt;
        EXPECT_EQ(JPEGRepair().diagnose(cut), JPEGRepair::Diagnosis::notJPEG) << cutAt;
    }

    // A run cut out of the header from the thumbnail's picture data on: the photo's own frame and tables rebuild it.
    const std::size_t thumbnailEnd = quantization - 2;
    // Removes 42 bytes, from 22 before the first quantization table to 20 into it. The thumbnail
    // loses its end marker and the table its beginning, and everything after the gap moves
    // forward.
    const Bytes runCutOut = joined(prefix(photo, thumbnailEnd - 20), suffix(photo, quantization + 20));
    const auto [rebuilt, result] = repaired(runCutOut, reference);
    // The size and the Huffman tables come from the photo itself. With the first quantization
    // table broken, the set is borrowed as a whole.
    EXPECT_EQ(result, (JPEGRepair::Result{Fix::rebuiltHeader, 320, 240, {"quantization tables"}, false}));
    EXPECT_EQ(JPEGSamples::decodedByDjpeg(rebuilt), JPEGSamples::decodedByDjpeg(photo));
}

