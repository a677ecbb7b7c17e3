#pragma once

#include "SelvoKit/Image.h"

namespace SelvoKit {

// A decoded picture of a shot and the EXIF orientation the viewer still has to apply to it.
struct ShotPreview {
    SharedImage image;   // never null in a preview handed out
    int orientation = 1; // 1 to 8; 1 when `image` is already upright
};

} // namespace SelvoKit
