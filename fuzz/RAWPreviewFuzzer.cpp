// Searches the input for embedded JPEG pictures, checks what is found against the input, and extracts the
// largest usable one.

#include "MediaKit/MediaError.h"
#include "MediaKit/RAWPreview.h"
#include "MediaKit/RAWPreviewExtraction.h"

// Each candidate must be a range inside the input that starts with the JPEG marker FF D8 and has a
// positive size. Extraction may then either return a picture or refuse with a MediaError.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::span<const std::uint8_t> data(bytes, size);
    const auto found = MediaKit::RAWPreview::candidates(data);
    for (const auto& candidate : found) {
        const auto& range = candidate.range;
        // The bounds and length tests come first, so the two marker bytes are indexed only once
        // they are known to exist.
        if (range.lowerBound < 0 || range.upperBound > static_cast<std::int64_t>(size) || range.count() < 4 ||
            candidate.width < 1 || candidate.height < 1 || bytes[range.lowerBound] != 0xFF ||
            bytes[range.lowerBound + 1] != 0xD8)
            __builtin_trap();
    }
    // Both searches must agree on how many pictures the input holds.
    if (MediaKit::RAWPreview::embeddedJPEGs(data).size() != found.size()) __builtin_trap();
    try {
        const auto extracted = MediaKit::RAWPreview::extract(data, false);
        if (extracted.jpeg.size() < 4 || extracted.keptDetails) __builtin_trap();
    } catch (const MediaKit::MediaError&) {
    }
    return 0;
}
