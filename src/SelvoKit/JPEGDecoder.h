#pragma once

#include "SelvoKit/Image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace SelvoKit {

// Decodes a JPEG stream with its long side at most `maxPixels`: the decoder scales by the smallest DCT factor
// that still gives at least that size, then an area resize takes it to the bound. The stream's own Orientation
// tag is not applied. What the decode holds (the scaled picture, and for progressive and other multi-scan
// streams the coefficients of the whole picture) comes from the decode budget. Absent for bytes that are no
// decodable JPEG and for pictures beyond the pixel limit or the budget; warnings (stray bytes in the header, a
// stream that ends early, damaged data) are no failure: it decodes as far as it goes.
std::optional<Image> decodeJPEG(std::span<const std::uint8_t> bytes, int maxPixels);

} // namespace SelvoKit
