#pragma once

#include "ByteKit/Bytes.h"
#include "SelvoKit/Image.h"

#include <optional>

namespace SelvoKit {

// libjpeg's own default quality.
inline constexpr int defaultJPEGQuality = 75;

// A baseline JPEG of the picture's colours (4:2:0 chroma), made from its pixels alone: no metadata of the
// file it came from. Alpha is dropped; premultiplied pixels show as if over black. Absent when the encoder
// fails or the picture is empty.
std::optional<ByteKit::Bytes> encodeJPEG(const Image& image, int quality = defaultJPEGQuality);

} // namespace SelvoKit
