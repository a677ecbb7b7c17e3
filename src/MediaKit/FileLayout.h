#pragma once

#include "MediaKit/Box.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace MediaKit {

// The top-level boxes of a movie file.
struct FileLayout {
    std::optional<Box> ftyp;  // the first file-type box
    std::optional<Box> moov;  // the first movie box that is not truncated
    std::vector<Box> mdats;   // every media-data box in file order, truncated ones included
    std::uint64_t fileSize = 0;
};

} // namespace MediaKit
