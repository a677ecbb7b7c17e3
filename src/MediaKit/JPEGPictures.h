#pragma once

#include "MediaKit/JPEGRepair.h"

#include <cstddef>
#include <optional>
#include <vector>

// Finds the pictures in JPEG bytes without reading a header, so also in damaged files.
namespace MediaKit::JPEGPictures {

// A start-of-scan segment found in the bytes, and the length of the entropy-coded data after it.
struct ScanHeader {
    std::size_t offset = 0;
    std::size_t scanStart = 0;
    std::size_t dataLength = 0;
};

// Every start of scan in the bytes, in file order: 0xFF 0xDA, then a length of 6 + 2n for 1 to 4 components n,
// with the scan's data starting inside the bytes.
std::vector<ScanHeader> scanHeaders(JPEGRepair::Data data);

// Where the walk from the end of a scan's data over the segments that may stand between scans arrives.
struct Walk {
    std::optional<std::size_t> nextScan; // at the next start of scan
    std::size_t end = 0;                 // where it stopped: at that scan, past an end of image, or where it broke off
    bool closed = false;                 // it stopped past an end of image
};
Walk walkAfterScan(JPEGRepair::Data data, std::size_t position);

// The scans of one picture: each but the first is where the walk from the one before it, over its data and the
// segments that may stand between scans, arrives.
struct Picture {
    ScanHeader first;
    std::size_t dataLength = 0; // of all its scans
    std::size_t end = 0;        // where the walk after its last scan stopped
};

// The pictures in the bytes, in file order, without those embedded in the application segments at the start of
// the file (the Exif thumbnail of a photo cut off inside its header).
std::vector<Picture> pictures(JPEGRepair::Data data);

} // namespace MediaKit::JPEGPictures
