// Rebuilding a lost index: pictures found in the media data by their NAL units, PCM sound from between them.
#include "MediaKit/BigEndian.h"
#include "MediaKit/BoxReader.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/MovieWriter.h"
#include "MediaKit/NALUnits.h"
#include "MediaKit/PCMLayout.h"
#include "MediaKit/ReferenceMatch.h"
#include "MediaKit/VideoRepair.h"

#include <algorithm>

namespace MediaKit {
namespace {

// The frame limit bounds both the picture test and the search, and walk makes its window at least
// four times as large.
constexpr std::size_t mebibyte = 1 << 20;
constexpr std::size_t samplesToLearnFrom = 600;
constexpr std::size_t smallestFrameLimit = mebibyte;
constexpr std::size_t largestFrameLimit = 64 * mebibyte;
constexpr std::size_t smallestWindow = 32 * mebibyte;
constexpr std::size_t readPiece = 8 * mebibyte;

// Samples are kept in file order with absolute offsets in the clip. `audioSeen` records that bytes
// lay between pictures, even when they could not be cut into PCM samples.
struct Scan {
    std::vector<Sample> video;
    std::vector<Sample> audio;
    std::uint64_t unused = 0;
    bool audioSeen = false;
};

// All of this comes from the reference clip. Without a PCM layout, every gap between pictures
// counts as unused.
struct ScanSettings {
    NALFormat format;
    std::optional<PCMLayout> pcm;
    std::uint32_t frameDuration = 1;
    std::uint32_t audioDuration = 1;
    std::size_t maxFrameSize = smallestFrameLimit;
};

// Allows pictures four times as large as the reference's largest, within 1 to 64 MiB: 3 MiB gives
// 12, 100 KiB gives 1, and 20 MiB gives 64.
std::size_t largestFrame(const Track& video) {
    std::uint64_t largest = 0;
    for (const Sample& sample : video.samples) largest = std::max<std::uint64_t>(largest, sample.size);
    if (video.samples.empty()) return smallestFrameLimit;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(4 * largest, smallestFrameLimit, largestFrameLimit));
}

// Where the media data begins: the payload of the first media-data box, or of one whose 64-bit size a camera
// never got to fill in.
std::optional<std::uint64_t> mediaDataStart(const FileLayout& layout, const BoxReader& reader) {
    if (!layout.mdats.empty()) return layout.mdats.front().payloadOffset();
    // With no media-data box listed, the header is looked for right after the last box that could
    // be read, or at the start of the file when there is none.
    const std::vector<Box> boxes = reader.children(0, reader.size());
    const std::uint64_t at = boxes.empty() ? 0 : boxes.back().end();
    const ByteKit::Bytes header = reader.data(at, 16);
    // A 32-bit size of 1 says that a 64-bit size follows the type, which makes the header 16 bytes
    // long. Near the end of the file fewer bytes may come back, so the length is tested first.
    if (header.size() == 16 && be32(header, 0) == 1 && FourCC(be32(header, 4)) == FourCC("mdat") &&
        be64(header, 8) == 0)
        return at + 16;
    return std::nullopt;
}

// A quick look at the first length prefix, so that most positions need no picture test.
bool plausibleLength(std::span<const std::uint8_t> data, std::size_t at, std::size_t prefix, std::size_t limit) {
    // The limit covers the prefix and the unit together, so a length that runs past the buffered
    // bytes or the frame limit is refused. The caller ensures that the prefix itself lies inside
    // `data`.
    const std::uint64_t length = beN(data, at, prefix);
    return length >= 2 && length + prefix <= limit;
}

// Tries one byte position after another and returns an index into `data`, not a file offset.
std::optional<std::size_t> nextFrame(const NALFormat& format, std::span<const std::uint8_t> data, std::size_t from,
                                     std::size_t maxFrameSize) {
    const auto prefix = static_cast<std::size_t>(std::max(format.lengthSize(), 0));
    if (prefix == 0 || prefix > 4) return std::nullopt;
    const std::size_t n = data.size();
    // Adding on the left side keeps short data from wrapping the unsigned arithmetic, and leaves
    // room for the prefix and the start of a unit.
    for (std::size_t p = from; p + prefix + 3 < n; ++p) {
        // In a four-byte length a nonzero first byte means 16 MiB or more; skipping it here spares
        // most positions the costlier tests.
        if (prefix == 4 && data[p] != 0) continue;
        const std::size_t limit = std::min(n - p, maxFrameSize);
        if (plausibleLength(data, p, prefix, limit) && format.frame(data, p, limit)) return p;
    }
    return std::nullopt;
}

// A buffer that slides forward over the file: its first byte is at file offset `start`. Positions
// must not go back before `start`, and a span from data() is valid only until the next fill().
class Window {
public:
    Window(const ByteKit::ByteSource& source, std::uint64_t from, std::size_t size)
        : source(source), start(from), end(source.size()), size(size) {}

    std::uint64_t fileEnd() const { return end; }
    std::uint64_t bufferEnd() const { return start + bytes.size(); }
    std::span<const std::uint8_t> data() const { return bytes; }
    std::size_t indexOf(std::uint64_t offset) const { return static_cast<std::size_t>(offset - start); }

    // Keeps at least half a window buffered ahead of `pos` while the file lasts.
    void fill(std::uint64_t pos) {
        // `pos` must lie between `start` and bufferEnd(), as the subtraction is unsigned.
        if (bufferEnd() - pos >= size / 2 || bufferEnd() >= end) return;
        // Unread bytes are kept and up to a full window is read behind them, so the buffer can
        // grow to about one and a half windows.
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(pos - start));
        start = pos;
        std::uint64_t wanted = std::min<std::uint64_t>(end - bufferEnd(), size);
        while (wanted > 0) {
            const ByteKit::Bytes piece = source.read(bufferEnd(), static_cast<std::size_t>(std::min<std::uint64_t>(wanted, readPiece)));
            if (piece.empty()) {
                end = bufferEnd(); // the file got shorter
                return;
            }
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            wanted -= std::min<std::uint64_t>(wanted, piece.size());
        }
    }

private:
    const ByteKit::ByteSource& source;
    std::uint64_t start;
    std::uint64_t end;
    const std::size_t size;
    ByteKit::Bytes bytes;
};

// At each position there are four cases: a picture becomes a video sample; bytes before a later
// picture become sound or unused; with the file's end buffered and no picture left, the rest is
// unused; otherwise the search moves on. `match` sees the pictures and the gaps, and rebuild asks
// for its verdict afterwards.
Scan walk(const ByteKit::ByteSource& source, std::uint64_t from, const ScanSettings& settings, ReferenceMatch& match,
          const Progress& progress) {
    Scan scan;
    if (source.size() <= from) return scan;
    Window window(source, from, std::max(4 * settings.maxFrameSize, smallestWindow));
    std::uint64_t pos = from;
    while (pos < window.fileEnd()) {
        window.fill(pos);
        // fill() can lower fileEnd() when the source runs dry, so the position is tested again
        // before the span is indexed.
        if (pos >= window.fileEnd()) break;
        const std::span<const std::uint8_t> data = window.data();
        const std::size_t rel = window.indexOf(pos);
        const std::size_t limit = std::min(data.size() - rel, settings.maxFrameSize);
        if (const std::optional<NALFormat::Frame> frame = settings.format.frame(data, rel, limit)) {
            scan.video.push_back({pos, static_cast<std::uint32_t>(frame->size), settings.frameDuration, 0, frame->isKeyframe});
            match.found(data.subspan(rel, frame->size));
            pos += frame->size;
        } else if (const std::optional<std::size_t> next = nextFrame(settings.format, data, rel + 1, settings.maxFrameSize)) {
            match.between(data, rel, *next, settings.maxFrameSize);
            const std::uint64_t gap = *next - rel;
            // A gap is taken as sound only when it holds a whole number of PCM samples. At 4 bytes
            // each, a gap of 4096 bytes gives 1024 entries, while one of 4098 goes to unused.
            if (settings.pcm && gap % settings.pcm->bytesPerSample == 0) {
                for (std::uint64_t at = pos; at < pos + gap; at += settings.pcm->bytesPerSample)
                    scan.audio.push_back({at, settings.pcm->bytesPerSample, settings.audioDuration, 0, true});
            } else {
                scan.unused += gap;
            }
            scan.audioSeen = true;
            pos += gap;
        } else if (window.bufferEnd() >= window.fileEnd()) {
            scan.unused += window.fileEnd() - pos;
            pos = window.fileEnd();
        } else {
            // No picture starts in the bytes searched: pass over them and go on looking further in the file.
            const std::uint64_t searched = window.bufferEnd() - settings.maxFrameSize;
            // The last maxFrameSize bytes are searched again after the next fill, since a picture
            // starting there may have been cut by the buffer's end. At least half a window, twice
            // maxFrameSize or more, lay ahead of `pos`, so it still moves forward.
            scan.unused += searched - pos;
            scan.audioSeen = true;
            pos = searched;
        }
        // The scan reports the first half of the progress; writing reports the second.
        if (progress)
            progress(static_cast<double>(pos - from) / static_cast<double>(window.fileEnd() - from) * 0.5);
    }
    return scan;
}

// Whether the file ends inside a further slice of the picture that ends at `end`, so that the picture lacks it.
bool cutOffByTheEnd(const ByteKit::ByteSource& source, const NALFormat& format, std::uint64_t pictureEnd,
                    std::size_t maxFrameSize) {
    const auto prefix = static_cast<std::size_t>(format.lengthSize());
    // The smaller value is subtracted so that a picture reaching past the end leaves 0 instead of
    // wrapping.
    const std::uint64_t remaining = source.size() - std::min(source.size(), pictureEnd);
    if (remaining < prefix + 3 || prefix == 0 || prefix > 4) return false;
    ByteKit::Bytes tail = source.read(pictureEnd, static_cast<std::size_t>(std::min<std::uint64_t>(remaining, maxFrameSize)));
    if (tail.size() < prefix + 3) return false;
    const std::uint64_t length = beN(tail, 0, prefix);
    // Only a unit that passes the end of the file and still fits the frame limit counts as cut
    // off. With a four-byte prefix and 1000 bytes remaining, a length of 5000 qualifies.
    if (length + prefix <= remaining || length + prefix > maxFrameSize) return false;
    // Test the unit's header as if the unit ended with the file.
    const std::uint64_t present = std::min<std::uint64_t>(tail.size() - prefix, (std::uint64_t{1} << (8 * prefix)) - 1);
    // Writes the shortened length big-endian: 996 bytes present become 00 00 03 E4. The cap above
    // keeps the value within what a shorter prefix can hold.
    for (std::size_t i = 0; i < prefix; ++i) tail[i] = static_cast<std::uint8_t>(present >> (8 * (prefix - 1 - i)));
    tail.resize(prefix + static_cast<std::size_t>(present));
    const std::optional<NALFormat::Unit> unit = format.unit(tail, 0, maxFrameSize, true);
    // A later slice belongs to the picture before it, which is then incomplete. A first slice
    // would open a new picture and leave the previous one whole.
    return unit && unit->isVCL && !unit->isFirstSlice;
}

// Only the last picture can be cut by the file's end. Pictures before the first keyframe are
// dropped because decoding cannot start at them; when no picture is a keyframe, all are kept.
void keepWholePictures(std::vector<Sample>& pictures, const ByteKit::ByteSource& source, const NALFormat& format,
                       std::size_t maxFrameSize) {
    if (pictures.empty()) throw MediaError::noVideo();
    const Sample& last = pictures.back();
    if (last.offset + last.size > source.size() || cutOffByTheEnd(source, format, last.offset + last.size, maxFrameSize))
        pictures.pop_back();
    // Dropping the last picture may have emptied the list.
    if (pictures.empty()) throw MediaError::noVideo();
    const auto firstSync = std::find_if(pictures.begin(), pictures.end(), [](const Sample& s) { return s.isSync; });
    if (firstSync != pictures.end()) pictures.erase(pictures.begin(), firstSync);
}

// The sample entry and timescale stay those of the reference, while its start offsets belong to
// its own samples and are reset.
Track rebuiltTrack(const Track& reference, std::vector<Sample> samples) {
    Track track = reference;
    track.samples = std::move(samples);
    track.mediaStart = 0;
    track.startDelay = 0;
    return track;
}

} // namespace

VideoRepair::Result VideoRepair::rebuild(const std::shared_ptr<const ByteKit::ByteSource>& clip,
                                         const std::shared_ptr<const ByteKit::ByteSource>& reference,
                                         const std::filesystem::path& file, const Progress& progress) const {
    const Movie model = MovieParser::parse(BoxReader(reference));
    const Track* video = model.videoTrack();
    if (!video) throw MediaError::unsupported("The reference clip has no video.");
    std::optional<NALFormat> format = NALFormat::fromSampleEntry(video->sampleEntry, video->codec);
    if (!format)
        throw MediaError::unsupported("Mendra supports H.264 and HEVC video. The reference clip uses " +
                                      video->codec.description() + ".");
    ReferenceMatch match(*format, DecoderConfiguration::fromSampleEntry(video->sampleEntry, video->codec));
    match.calibrate(video->samples, *reference);
    // Must come before `settings`, which copies the format: the scan works with that copy.
    format->learnHeaders(video->samples, *reference, samplesToLearnFrom);
    const Track* audio = model.audioTrack();
    // The clip's own timing is lost with its index, so each sample gets the typical duration of
    // the reference's track.
    const ScanSettings settings{*format, audio ? PCMLayout::of(*audio) : std::nullopt, video->typicalDuration(),
                                audio ? audio->typicalDuration() : 1, largestFrame(*video)};

    const BoxReader damaged(clip);
    const std::optional<std::uint64_t> start = mediaDataStart(MovieParser::layout(damaged), damaged);
    if (!start) throw MediaError::malformed("no media data (mdat) was found");
    Scan scan = walk(*clip, *start, settings, match, progress);
    // When no picture was found, the first 32 MiB are examined to tell an unsuitable reference
    // from a clip without video, which keepWholePictures reports instead.
    if (match.mismatch() ||
        (scan.video.empty() && match.holdsPictures(clip->read(*start, smallestWindow), settings.maxFrameSize)))
        throw MediaError::unsupported("The reference clip doesn't match this recording.");
    keepWholePictures(scan.video, *clip, settings.format, settings.maxFrameSize);

    Movie movie;
    movie.timescale = model.timescale;
    movie.fileType = model.fileType;
    Result result;
    // The counts are taken before the sample lists are moved into the tracks.
    result.videoFrames = static_cast<int>(scan.video.size());
    result.audioPackets = static_cast<int>(scan.audio.size());
    result.audioDropped = audio && scan.audioSeen && scan.audio.empty();
    movie.tracks.push_back(rebuiltTrack(*video, std::move(scan.video)));
    if (audio && !scan.audio.empty()) movie.tracks.push_back(rebuiltTrack(*audio, std::move(scan.audio)));
    result.seconds = movie.seconds();

    Progress writing;
    // Left empty when nobody listens, so that an empty `progress` is never called.
    if (progress) writing = [&](double done) { progress(0.5 + 0.5 * done); };
    MovieWriter::write(movie, clip, movie.mediaRange(), file, writing);

    result.unusedBytes = scan.unused;
    return result;
}

} // namespace MediaKit
