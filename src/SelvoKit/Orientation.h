#pragma once

#include "SelvoKit/Image.h"

namespace SelvoKit {

// A copy of `image` turned upright for an EXIF orientation from 2 to 8 (sides swapped for 5 to 8).
// Orientations outside 2 to 8 give an unchanged copy.
Image uprightCopy(const Image& image, int orientation);

} // namespace SelvoKit
