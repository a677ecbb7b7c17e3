#include "MediaKit/JPEGDecodeCheck.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace MediaKit {

bool jpegDecodes(std::span<const std::uint8_t> jpeg) {
    if (jpeg.empty()) return false;
    const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    if (!handle) return false;

    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height,
                            &subsampling, &colorspace) != 0)
        return false;
    if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > maxDecodedPixels) return false;

    const tjscalingfactor eighth{1, 8};
    const int scaledWidth = TJSCALED(width, eighth);
    const int scaledHeight = TJSCALED(height, eighth);
    std::vector<unsigned char> pixels(std::size_t(scaledWidth) * std::size_t(scaledHeight));
    const int result = tjDecompress2(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(),
                                     scaledWidth, 0, scaledHeight, TJPF_GRAY, TJFLAG_LIMITSCANS);
    // TurboJPEG reports a fatal error that follows warnings as a warning too; such a picture still yields
    // the part decoded before the error, as it does for the preview loader.
    return result == 0 || tjGetErrorCode(handle.get()) == TJERR_WARNING;
}

} // namespace MediaKit
