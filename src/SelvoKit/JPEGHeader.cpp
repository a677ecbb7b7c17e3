/*
 * Reads a JPEG's dimensions with a decompressor that the caller owns and can go on to decode with
 * after success.
 */
#include "SelvoKit/JPEGHeader.h"

#include <turbojpeg.h>

#include <climits>

namespace SelvoKit {

std::optional<PixelSize> readJPEGHeader(void* decompressor, std::span<const std::uint8_t> bytes) {
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // `unsigned long` has 32 bits on Windows, so a larger size would be cut by the cast below.
    if (bytes.empty() || bytes.size() > ULONG_MAX) return std::nullopt;
    const int status = tjDecompressHeader3(decompressor, bytes.data(), static_cast<unsigned long>(bytes.size()), &width,
                                           &height, &subsampling, &colourspace);
    if (status != 0 && tjGetErrorCode(decompressor) != TJERR_WARNING) return std::nullopt;
    if (width < 1 || height < 1) return std::nullopt; // a header cut short "succeeds" with no size
    return PixelSize{width, height};
}

} // namespace SelvoKit
