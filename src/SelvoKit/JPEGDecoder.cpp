#include "SelvoKit/JPEGDecoder.h"

#include "MediaKit/BigEndian.h"
#include "MediaKit/JPEGMarkers.h"
#include "SelvoKit/AreaResize.h"
#include "SelvoKit/DecodeBudget.h"
#include "SelvoKit/JPEGHeader.h"
#include "SelvoKit/PixelLimit.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace SelvoKit {
namespace {

namespace JPEGMarkers = MediaKit::JPEGMarkers;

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

struct Sampling {
    int horizontal = 1;
    int vertical = 1;
};

// How a stream stores its picture, from its frame header and first scan header.
struct Layout {
    bool multiScan = true; // libjpeg then keeps the coefficients of the whole picture
    std::vector<Sampling> components{{1, 1}, {1, 1}, {1, 1}};
};

// Walks the header as libjpeg does, stepping over stray bytes between segments. A header it cannot follow is
// taken for the costliest layout of three full-size components in many scans.
Layout layoutOf(std::span<const std::uint8_t> bytes) {
    Layout layout;
    std::vector<Sampling> components;
    bool progressive = false;
    for (std::size_t at = 2; at + 4 <= bytes.size();) {
        if (bytes[at] != 0xFF || bytes[at + 1] == 0xFF) {
            ++at;
            continue;
        }
        const std::uint8_t marker = bytes[at + 1];
        // No length follows these.
        if (marker == 0x00 || marker == 0x01 || JPEGMarkers::isRestart(marker) || marker == JPEGMarkers::soi) {
            at += 2;
            continue;
        }
        const std::size_t length = MediaKit::be16(bytes, at + 2);
        if (marker == JPEGMarkers::eoi || length < 2 || at + 2 + length > bytes.size()) break;
        const std::span<const std::uint8_t> body = bytes.subspan(at + 4, length - 2);
        if (JPEGMarkers::isFrame(marker) && body.size() >= 6) {
            progressive = JPEGMarkers::isProgressiveFrame(marker);
            components.clear();
            for (std::size_t i = 0; i < body[5] && 6 + i * 3 + 2 < body.size(); ++i) {
                const std::uint8_t factors = body[6 + i * 3 + 1];
                components.push_back({std::max(1, factors >> 4), std::max(1, factors & 0x0F)});
            }
        } else if (marker == JPEGMarkers::sos && !body.empty() && !components.empty()) {
            layout.multiScan = progressive || body[0] < components.size();
            layout.components = std::move(components);
            break;
        }
        at += 2 + length;
    }
    return layout;
}

// The coefficient buffers libjpeg keeps for a multi-scan picture: every block of every component, rounded up
// to whole units of its sampling, 64 coefficients of 2 bytes each.
std::size_t coefficientBytes(const Layout& layout, int width, int height) {
    if (!layout.multiScan) return 0;
    int maxHorizontal = 1, maxVertical = 1;
    for (const Sampling& sampling : layout.components) {
        maxHorizontal = std::max(maxHorizontal, sampling.horizontal);
        maxVertical = std::max(maxVertical, sampling.vertical);
    }
    const auto blocks = [](std::int64_t side, int factor, int maxFactor) {
        const std::int64_t count = (side * factor + 8 * maxFactor - 1) / (8 * maxFactor);
        return (count + factor - 1) / factor * factor;
    };
    std::size_t total = 0;
    for (const Sampling& sampling : layout.components) {
        total += static_cast<std::size_t>(blocks(width, sampling.horizontal, maxHorizontal) *
                                          blocks(height, sampling.vertical, maxVertical)) * 64 * 2;
    }
    return total;
}

} // namespace

std::optional<Image> decodeJPEG(std::span<const std::uint8_t> bytes, int maxPixels) {
    if (maxPixels < 1) return std::nullopt;
    const Handle handle(tjInitDecompress());
    if (!handle) return std::nullopt;
    const auto header = readJPEGHeader(handle.get(), bytes);
    if (!header || !withinPixelLimit(header->width, header->height)) return std::nullopt;
    const int width = header->width, height = header->height;

    const tjscalingfactor factor = scalingFor(std::max(width, height), std::min(maxPixels, std::max(width, height)));
    const PixelSize scaled{TJSCALED(width, factor), TJSCALED(height, factor)};
    const PixelSize result = fittedSize(scaled.width, scaled.height, maxPixels);
    const auto room = DecodeBudget::shared().reserve(rgbaBytes(scaled.width, scaled.height) +
                                                     rgbaBytes(result.width, result.height) +
                                                     coefficientBytes(layoutOf(bytes), width, height));
    if (!room) return std::nullopt;

    Image decoded(scaled.width, scaled.height);
    const int status = tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                                     decoded.pixels(), decoded.width(), static_cast<int>(decoded.bytesPerRow()),
                                     decoded.height(), TJPF_RGBA, TJFLAG_LIMITSCANS);
    if (status != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING) return std::nullopt;
    return areaResized(std::move(decoded), maxPixels);
}

} // namespace SelvoKit
