#include "SelvoKit/JPEGDecoder.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/JPEGHeader.h"
#include "SelvoKit/PixelLimit.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace SelvoKit {
namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The smallest scaling factor of at most 1 whose result still has a long side of at least `wanted`.
tjscalingfactor scalingFor(int longSide, int wanted) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best{1, 1};
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor factor = factors[i];
        if (factor.num > factor.denom) continue;
        const int scaled = TJSCALED(longSide, factor);
        if (scaled >= wanted && scaled < TJSCALED(longSide, best)) best = factor;
    }
    return best;
}

} // namespace

std::optional<Image> decodeJPEG(std::span<const std::uint8_t> bytes, int maxPixels) {
    if (maxPixels < 1) return std::nullopt;
    const Handle handle(tjInitDecompress());
    if (!handle) return std::nullopt;

    const auto header = readJPEGHeader(handle.get(), bytes);
    if (!header || !withinPixelLimit(header->width, header->height)) return std::nullopt;
    const int width = header->width, height = header->height;
    const auto size = static_cast<unsigned long>(bytes.size());

    const tjscalingfactor factor = scalingFor(std::max(width, height), std::min(maxPixels, std::max(width, height)));
    Image decoded(TJSCALED(width, factor), TJSCALED(height, factor));
    const int status = tjDecompress2(handle.get(), bytes.data(), size, decoded.pixels(), decoded.width(),
                                     static_cast<int>(decoded.bytesPerRow()), decoded.height(), TJPF_RGBA,
                                     TJFLAG_LIMITSCANS);
    if (status != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING) return std::nullopt;
    return areaResized(std::move(decoded), maxPixels);
}

} // namespace SelvoKit
