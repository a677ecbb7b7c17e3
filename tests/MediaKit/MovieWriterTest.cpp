/*
 * Checks the bytes MovieWriter puts on disk: file type, media data header, copied media, then the
 * moov index. Sample offsets in a movie refer to its source, and the writer has to shift them to
 * where the media lands in the new file; most of the numbers here follow from that shift. The rest
 * covers how media is read in pieces, how progress is reported, and what the folder looks like
 * after a write fails or is refused. Small in-memory sources stand behind most cases, and files
 * are read back from a scratch folder.
 */
#include "ByteKit/DeviceError.h"
#include "ByteKit/MemorySource.h"
#include "MediaKit/BigEndian.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/MovieWriter.h"
#include "MovieBuilding.h"
#include "MovieClips.h"
#include "support/Files.h"
#include "support/PaddedSource.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace MediaKit;
using namespace MovieBuilding;

namespace {

// Hands out at most `most` bytes per read and remembers what it was asked for.
class StingySource final : public ByteKit::ByteSource {
public:
    StingySource(Bytes bytes, std::size_t most) : inner(std::move(bytes)), most(most) {}
    std::uint64_t size() const override { return inner.size(); }
    long badReads() const override { return 0; }
    std::string descriptionForReport() const override { return "stingy"; }
    // Notes the count before capping it, so `asked` shows what the writer wanted and not what it
    // got. The list is mutable because reading is const.
    Bytes read(std::uint64_t offset, std::size_t count) const override {
        asked.push_back(count);
        return inner.read(offset, std::min(count, most));
    }
    mutable std::vector<std::size_t> asked;

private:
    ByteKit::MemorySource inner;
    std::size_t most;
};

// The one sample has 4 bytes whatever amount of media a test copies. The 78 zero bytes fill the
// fixed part of a video sample entry, and an empty file type makes the writer use its default.
Movie oneSample(std::uint64_t offset, Bytes fileType = {}) {
    Movie movie{.timescale = 600, .fileType = std::move(fileType)};
    movie.tracks = {Track{.trackID = 1, .kind = Track::Kind::video, .timescale = 600, .sampleEntry = box("avc1", Bytes(78, 0)),
                          .codec = "avc1", .samples = {{.offset = offset, .size = 4, .duration = 20}}}};
    return movie;
}

// Reads the offset back through the parser, so it is the position in the written file and not in
// the source.
std::uint64_t firstChunkOffset(const std::filesystem::path& file) {
    const Movie written = MovieClips::read(file);
    return written.tracks.at(0).samples.at(0).offset;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // Directory order is unspecified, hence the sort before names are compared.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(MovieWriter, LayoutOfAnEmptyMovie) {
    const std::filesystem::path file = MovieClips::scratch() / "empty.mp4";
    std::vector<double> progress;
    MovieWriter::write(Movie{.timescale = 600}, std::vector<MediaSegment>{}, file, [&](double p) { progress.push_back(p); });
    const Bytes bytes = TestSupport::fileBytes(file);
    const Bytes ftyp = MovieWriter::defaultFileType();
    EXPECT_EQ(ftyp, concat({Bytes{0, 0, 0, 32}, text("ftypisom"), Bytes{0, 0, 2, 0}, text("isomiso2avc1mp41")}));
    // 40 bytes are the 32-byte file type and the 8-byte media header; the other 128 are a moov
    // without tracks.
    ASSERT_EQ(bytes.size(), 40u + 128u);
    EXPECT_TRUE(std::equal(ftyp.begin(), ftyp.end(), bytes.begin()));
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 40), concat({Bytes{0, 0, 0, 8}, text("mdat")}));
    // The moov box starts at 40 with its size, so its name is at 44.
    EXPECT_EQ(FourCC(be32(bytes, 44)), FourCC("moov"));
    // With no media to copy the callback is not called at all, not even with 1.0.
    EXPECT_TRUE(progress.empty());
}

TEST(MovieWriter, SampleOffsetsFollowTheHeader) {
    const std::filesystem::path folder = MovieClips::scratch();
    const auto media = memory(Bytes(4, 7));
    MovieWriter::write(oneSample(0), {{media, {0, 4}}}, folder / "default.mp4");
    // The sample was at 0 in its source and now follows 32 bytes of file type and 8 of media
    // header.
    EXPECT_EQ(firstChunkOffset(folder / "default.mp4"), 40u);

    const Bytes ftyp = box("ftyp", concat({text("qt  "), Bytes{0, 0, 0, 0}, text("qt  "), text("isom")}));
    MovieWriter::write(oneSample(0, ftyp), {{media, {0, 4}}}, folder / "stored.mp4");
    // The movie's own file type is 8 + 16 = 24 bytes long, so with the 8-byte media header the
    // sample lands at 32.
    EXPECT_EQ(firstChunkOffset(folder / "stored.mp4"), 32u);
    const Bytes stored = TestSupport::fileBytes(folder / "stored.mp4");
    EXPECT_TRUE(std::equal(ftyp.begin(), ftyp.end(), stored.begin()));

    // One stretch of one source: offsets count from the source's start.
    MovieWriter::write(oneSample(1000), memory(Bytes(6000, 1)), {1000, 5000}, folder / "range.mp4");
    // Source offset 1000 is where the range begins, so the sample lands at 1000 - 1000 + 40 = 40.
    EXPECT_EQ(firstChunkOffset(folder / "range.mp4"), 40u);
    EXPECT_EQ(std::filesystem::file_size(folder / "range.mp4"), 40u + 4000u + MovieWriter::moov(oneSample(40)).size());
    // Offset 999 lies one byte before the copied range, so its data would not be in the new file.
    // The writer refuses and creates nothing.
    EXPECT_THROW(MovieWriter::write(oneSample(999), memory(Bytes(6000, 1)), {1000, 5000}, folder / "before.mp4"), MediaError);
    EXPECT_FALSE(std::filesystem::exists(folder / "before.mp4"));
}

TEST(MovieWriter, MediaDataHeaderForm) {
    EXPECT_EQ(MovieWriter::mediaDataHeader(0), concat({Bytes{0, 0, 0, 8}, text("mdat")}));
    // The size includes the 8-byte header: 4,294,967,279 + 8 is 0xFFFFFFF7.
    EXPECT_EQ(MovieWriter::mediaDataHeader(4'294'967'279), concat({Bytes{0xFF, 0xFF, 0xFF, 0xF7}, text("mdat")}));
    // One byte more switches to the 16-byte header, where a size of 1 says that a 64-bit size
    // follows the name. That size counts all 16 bytes: 4,294,967,280 + 16 = 0x100000000.
    EXPECT_EQ(MovieWriter::mediaDataHeader(4'294'967'280),
              concat({Bytes{0, 0, 0, 1}, text("mdat"), Bytes{0, 0, 0, 1, 0, 0, 0, 0}}));
}

TEST(MovieWriter, MediaIsCopiedSegmentAfterSegmentWithProgress) {
    const std::filesystem::path file = MovieClips::scratch() / "two.mp4";
    Bytes first(10, 'a'), second(30, 'b');
    std::iota(second.begin(), second.end(), 0);
    std::vector<double> progress;
    // Ranges are given as start and end, so {5, 25} copies 20 bytes and the total is 30.
    MovieWriter::write(oneSample(0), {{memory(first), {0, 10}}, {memory(second), {5, 25}}}, file,
                       [&](double p) { progress.push_back(p); });
    const Bytes bytes = TestSupport::fileBytes(file);
    EXPECT_EQ(Bytes(bytes.begin() + 40, bytes.begin() + 50), first);
    EXPECT_EQ(Bytes(bytes.begin() + 50, bytes.begin() + 70), Bytes(second.begin() + 5, second.begin() + 25));
    // Progress is the share of all media, not of the current segment: 10 of 30 bytes, then 30 of
    // 30.
    EXPECT_EQ(progress, (std::vector<double>{10.0 / 30, 1.0}));

    const auto big = std::make_shared<StingySource>(Bytes(20'000'000, 3), SIZE_MAX);
    progress.clear();
    MovieWriter::write(oneSample(0), {{big, {0, 20'000'000}}}, file, [&](double p) { progress.push_back(p); });
    // Reads are at most 8 MiB: twice 8,388,608 and then the remaining 3,222,784. Progress comes
    // once per piece.
    EXPECT_EQ(big->asked, (std::vector<std::size_t>{8'388'608, 8'388'608, 3'222'784}));
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_LT(progress[0], progress[1]);
    EXPECT_EQ(progress[2], 1.0);

    // A source that hands out less than asked is asked again further on.
    const auto stingy = std::make_shared<StingySource>(Bytes(1000, 4), 100);
    MovieWriter::write(oneSample(0), {{stingy, {0, 1000}}}, file);
    // Each read yields 100 of the 1000 bytes, which makes ten reads; the second asks for the 900
    // still missing.
    EXPECT_EQ(stingy->asked.size(), 10u);
    EXPECT_EQ(stingy->asked[1], 900u);
    EXPECT_EQ(std::filesystem::file_size(file), 40u + 1000u + MovieWriter::moov(oneSample(40)).size());
}

// A failed write leaves neither a partial movie nor a temporary file, and an older file stays as it was.
TEST(MovieWriter, FailuresLeaveNothingBehind) {
    const std::filesystem::path folder = MovieClips::scratch();
    const std::filesystem::path file = folder / "out.mp4";
    // An older file sits at the destination, so a failed write that touched it would show in its
    // bytes.
    TestSupport::writeFile(file, Bytes(5000, 9));

    try {
        // The range promises 100 bytes but the source has 10. Running dry must be an error, or the
        // index would point past the media.
        MovieWriter::write(oneSample(0), {{memory(Bytes(10, 1)), {0, 100}}}, file);
        FAIL() << "wrote past the end of its source";
    } catch (const MediaError& error) {
        EXPECT_EQ(error, MediaError::malformed("the file ended early"));
    }
    // A read failure of the device keeps its own type, so callers can tell it from a malformed
    // movie.
    EXPECT_THROW(MovieWriter::write(oneSample(0), {{std::make_shared<TestSupport::PaddedSource>(Bytes(100, 1), 100, 50), {0, 100}}}, file),
                 ByteKit::DeviceError);
    EXPECT_THROW(MovieWriter::write(oneSample(0), {}, folder / "missing" / "out.mp4"), std::filesystem::filesystem_error);
    EXPECT_EQ(TestSupport::fileBytes(file), Bytes(5000, 9));
    // The folder lists only the old file, which also rules out a leftover temporary one under
    // another name.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"out.mp4"}));

    // A longer file is replaced by exactly the new one.
    MovieWriter::write(oneSample(0), {{memory(Bytes(4, 1)), {0, 4}}}, file);
    // 40 bytes of headers and 4 of media make 44. Any tail of the old 5000 bytes would make the
    // file longer.
    EXPECT_EQ(std::filesystem::file_size(file), 44u + MovieWriter::moov(oneSample(40)).size());
}

TEST(MovieWriter, NeverReplacesAFileItIsMadeFrom) {
    const std::filesystem::path folder = MovieClips::scratch();
    const std::filesystem::path clip = folder / "clip.mp4";
    std::filesystem::copy_file(MovieClips::clip("h264-aac.mp4"), clip);
    // A hard link is the same file under an unrelated name, so comparing paths cannot find it; the
    // writer must compare the files themselves.
    std::filesystem::create_hard_link(clip, folder / "same.mp4");
    const Bytes before = TestSupport::fileBytes(clip);
    const auto source = MovieClips::open(clip);
    const Movie movie = MovieParser::parse(BoxReader(source));
    // The same file by its name, by its link and by another spelling of its path.
    for (const char* name : {"clip.mp4", "same.mp4", "./clip.mp4"})
        EXPECT_THROW(MovieWriter::write(movie, source, movie.mediaRange(), folder / name), MediaError) << name;
    EXPECT_EQ(TestSupport::fileBytes(clip), before);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"clip.mp4", "same.mp4"}));
}
