#include "SelvoKit/Image.h"

namespace SelvoKit {

Image::Image(int width, int height)
    : width_(width), height_(height),
      pixels_(std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(width) * 4 *
                                                               static_cast<std::size_t>(height))) {}

} // namespace SelvoKit
