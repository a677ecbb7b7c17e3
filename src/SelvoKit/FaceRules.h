#pragma once

#include "SelvoKit/FaceDetector.h"

// What the checks ask of a face: how wide it must be to count and how open an eye outline is. Shared by the
// checks and the face detectors without either depending on the other.
namespace SelvoKit::Assessor {

// Narrowest face counted, as a fraction of the upright image's width.
inline constexpr double smallestFace = 0.04;
// Below this openness both eyes of a face found without a blink verdict count as closed.
inline constexpr double closedOutlineOpenness = 0.12;

// Height of an eye outline over its width: the mean distance between facing points of the two lids over the
// distance between the corners. 1.0 (open) for an outline of fewer than 4 points or without width.
double openness(const EyeOutline& eye);

} // namespace SelvoKit::Assessor
