#pragma once

#include "SelvoKit/GreyImage.h"

// A second look at a face that the HOG detector scored low, by a detector that shares nothing with it: the
// frontal-face cascade of multi-block local binary patterns that Debian's opencv-data ships, loaded once per
// process and shared by every thread.
namespace SelvoKit::FaceConfirmation {

// Where the cascade is read from.
inline constexpr const char* cascadeFile = "/usr/share/opencv4/lbpcascades/lbpcascade_frontalface_improved.xml";

// Windows the cascade must accept around a face (a single one is often a stray hit on stone or foliage).
inline constexpr int windowsNeeded = 2;

// Whether the cascade finds a face where `face` lies in `grey`, at about its size: at least `windowsNeeded`
// windows of 0.6 to 1.6 times its width, each overlapping it by 30 % or more. False when the cascade cannot
// be loaded.
bool confirmed(const GreyImage& grey, const PixelRect& face);

} // namespace SelvoKit::FaceConfirmation
