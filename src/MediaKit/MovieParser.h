#pragma once

#include "ByteKit/Bytes.h"
#include "MediaKit/Box.h"
#include "MediaKit/BoxReader.h"
#include "MediaKit/FileLayout.h"
#include "MediaKit/Movie.h"

namespace MediaKit {

// Reads MP4 and QuickTime files into the movie model. Never trusts a size or count beyond the box holding it.
namespace MovieParser {

// The whole movie. Throws MediaError::notAMovie, MediaError::malformed for a missing index or an
// implausible box, and the source's read errors.
Movie parse(const BoxReader& reader);

// The top-level boxes. Throws MediaError::notAMovie when the source holds none that belong to a movie.
FileLayout layout(const BoxReader& reader);

// The movie in one movie box, with the given file-type box.
Movie parseMoov(const Box& moov, const BoxReader& reader, ByteKit::Bytes fileType);

} // namespace MovieParser
} // namespace MediaKit
