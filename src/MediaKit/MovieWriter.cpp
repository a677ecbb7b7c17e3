/*
 * Lays out an MP4 front to back: file-type box, media-data header, the segments' bytes in order,
 * then the movie box. The media length is summed first because it decides the header's size, which
 * in turn shifts every sample offset. Header and index are thus complete in memory before the new
 * file is opened, and only the media is streamed. The single-source overload turns source offsets
 * into segment positions and hands over to the general one.
 */
#include "MediaKit/MovieWriter.h"

#include "ByteKit/AtomicFile.h"
#include "ByteKit/FileIdentity.h"
#include "ByteKit/FileSource.h"
#include "MediaKit/BoxWriter.h"
#include "MediaKit/MediaError.h"

#include <algorithm>
#include <limits>

namespace MediaKit::MovieWriter {
namespace {

// Caps one read at 8,388,608 bytes, so memory use does not grow with the media.
constexpr std::size_t copyBlock = 8 << 20;
constexpr std::uint64_t largest32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t largest64 = std::numeric_limits<std::uint64_t>::max();

void check(const std::error_code& error, const std::filesystem::path& file) {
    if (error) throw std::filesystem::filesystem_error("Could not write the movie", file, error);
}

// A new file must never take the place of a file it is made from.
void refuseToReplaceASource(const std::vector<MediaSegment>& segments, const std::filesystem::path& file) {
    // Files are matched by identity rather than by path. A target without an identity matches
    // nothing, and sources that are not files are passed over.
    const std::optional<ByteKit::FileIdentity> target = ByteKit::fileIdentity(file);
    if (!target) return;
    for (const MediaSegment& segment : segments) {
        const auto* source = dynamic_cast<const ByteKit::FileSource*>(segment.source.get());
        if (source && source->identity() == *target)
            throw MediaError::unsupported("The new movie would replace a file it is made from. Choose another name.");
    }
}

Movie rebased(const Movie& movie, std::uint64_t headerLength) {
    Movie copy = movie;
    for (Track& track : copy.tracks)
        for (Sample& sample : track.samples) {
            // Compares by subtraction, since adding first could wrap round and let a bad offset
            // through.
            if (sample.offset > largest64 - headerLength - sample.size)
                throw MediaError::unsupported("This movie can't be written as an MP4 file: a sample lies too far on.");
            sample.offset += headerLength;
        }
    return copy;
}

ByteKit::Bytes header(const Movie& movie, std::uint64_t mediaBytes) {
    ByteKit::Bytes bytes = movie.fileType.empty() ? defaultFileType() : movie.fileType;
    const ByteKit::Bytes mdat = mediaDataHeader(mediaBytes);
    bytes.insert(bytes.end(), mdat.begin(), mdat.end());
    return bytes;
}

void copyMedia(const std::vector<MediaSegment>& segments, std::uint64_t total, ByteKit::AtomicFileWriter& out,
               const std::filesystem::path& file, const Progress& progress) {
    // Avoids dividing by zero; without media the loop never reports progress anyway.
    const double denominator = total == 0 ? 1.0 : static_cast<double>(total);
    std::uint64_t copied = 0;
    for (const MediaSegment& segment : segments) {
        for (std::uint64_t pos = segment.range.lowerBound; pos < segment.range.upperBound;) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(segment.range.upperBound - pos, copyBlock));
            const ByteKit::Bytes block = segment.source->read(pos, want);
            // An empty block would leave pos unchanged and loop forever. Short blocks are fine, as
            // pos advances by what was actually read.
            if (block.empty()) throw MediaError::malformed("the file ended early");
            check(out.write(block), file);
            pos += block.size();
            copied += block.size();
            if (progress) progress(static_cast<double>(copied) / denominator);
        }
    }
}

} // namespace

ByteKit::Bytes defaultFileType() {
    BoxWriter out;
    out.box("ftyp", [](BoxWriter& b) {
        b.fourCC("isom");
        b.u32(512);
        for (const char* brand : {"isom", "iso2", "avc1", "mp41"}) b.fourCC(brand);
    });
    // The move is needed because a member of a local object would otherwise be copied on return.
    return std::move(out.data);
}

ByteKit::Bytes mediaDataHeader(std::uint64_t mediaBytes) {
    BoxWriter mdat;
    // 4,294,967,279 media bytes still get the short header; one more makes the sum 4,294,967,296
    // and selects the long one, where a size field of 1 says that the real size follows the type.
    if (mediaBytes + 16 > largest32) {
        mdat.u32(1);
        mdat.fourCC("mdat");
        mdat.u64(mediaBytes + 16);
    } else {
        mdat.u32(static_cast<std::uint32_t>(mediaBytes + 8));
        mdat.fourCC("mdat");
    }
    return std::move(mdat.data);
}

void write(const Movie& movie, const std::vector<MediaSegment>& segments, const std::filesystem::path& file,
           const Progress& progress) {
    refuseToReplaceASource(segments, file);
    std::uint64_t total = 0;
    for (const MediaSegment& segment : segments) {
        // Leaves room for the 16 that mediaDataHeader adds, so neither this sum nor that one can
        // wrap.
        if (total > largest64 - 16 - segment.range.length())
            throw MediaError::unsupported("This movie can't be written as an MP4 file: its media is too large.");
        total += segment.range.length();
    }
    const ByteKit::Bytes head = header(movie, total);
    const ByteKit::Bytes index = moov(rebased(movie, head.size()));

    ByteKit::AtomicFileWriter out(file);
    check(out.open(), file);
    check(out.write(head), file);
    copyMedia(segments, total, out, file, progress);
    check(out.write(index), file);
    check(out.commit(), file);
}

void write(const Movie& movie, std::shared_ptr<const ByteKit::ByteSource> source, ByteRange range,
           const std::filesystem::path& file, const Progress& progress) {
    Movie positioned = movie;
    for (Track& track : positioned.tracks)
        for (Sample& sample : track.samples) {
            // Must come before the subtraction, which would wrap. With a range starting at 1,000,
            // a sample at 1,048 becomes 48, and a 40-byte header later puts it at 88.
            if (sample.offset < range.lowerBound)
                throw MediaError::malformed("a sample lies before the media being copied");
            sample.offset -= range.lowerBound;
        }
    write(positioned, {MediaSegment{std::move(source), range}}, file, progress);
}

} // namespace MediaKit::MovieWriter
