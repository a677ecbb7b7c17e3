/*
 * Measures eye outlines as a ratio of lengths, independent of face size.
 */
#include "SelvoKit/FaceRules.h"

#include <cmath>

namespace SelvoKit::Assessor {
namespace {

double distance(const FacePoint& a, const FacePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

double openness(const EyeOutline& eye) {
    const std::size_t half = eye.size() / 2;
    if (half < 2) return 1.0;
    const double width = distance(eye[0], eye[half]);
    if (width <= 0) return 1.0;
    double height = 0;
    // With six points the corners are 0 and 3, and the lid pairs are 1–5 and 2–4.
    for (std::size_t i = 1; i < half; ++i) height += distance(eye[i], eye[eye.size() - i]);
    return height / static_cast<double>(half - 1) / width;
}

} // namespace SelvoKit::Assessor
