#pragma once

#include "ByteKit/Bytes.h"
#include "MediaKit/MediaSegment.h"
#include "MediaKit/Movie.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace MediaKit {

// Writes fresh MP4 files: the file-type box, one media-data box holding every media byte, the movie box last.
// The file appears under its name only when complete; a failed write leaves nothing there.
namespace MovieWriter {

// Writes `movie`, whose sample offsets are positions in the concatenation of the segments, with those
// segments as its media data. Throws MediaError (also when the file would replace one of the sources),
// the sources' DeviceError, and std::filesystem::filesystem_error for failures of the new file.
void write(const Movie& movie, const std::vector<MediaSegment>& segments, const std::filesystem::path& file,
           const Progress& progress = {});

// The same with one stretch of one source, the movie's sample offsets being offsets in that source.
void write(const Movie& movie, std::shared_ptr<const ByteKit::ByteSource> source, ByteRange range,
           const std::filesystem::path& file, const Progress& progress = {});

// The file-type box written for a movie that has none.
ByteKit::Bytes defaultFileType();

// The media-data box header for that many media bytes: 8 bytes, or 16 with a 64-bit size once the box would
// come within 8 bytes of the 32-bit limit.
ByteKit::Bytes mediaDataHeader(std::uint64_t mediaBytes);

// The whole movie box of a movie whose sample offsets are file offsets.
ByteKit::Bytes moov(const Movie& movie);

} // namespace MovieWriter
} // namespace MediaKit
