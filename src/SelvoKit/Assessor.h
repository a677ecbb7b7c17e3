#pragma once

#include "SelvoKit/Assessment.h"
#include "SelvoKit/FaceDetector.h"
#include "SelvoKit/FaceRules.h"
#include "SelvoKit/Image.h"
#include "SelvoKit/ShotPreview.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The on-device checks: sharpness, faces, closed eyes and face quality of one photo, and over a shoot the
// soft photos and the best frame of each burst.
namespace SelvoKit::Assessor {

// Long side of the preview the checks work on, and the largest side of the sharpness bitmap.
inline constexpr int workingPixels = 1024;
// Long side of the larger preview used for the eye test.
inline constexpr int facePixels = 2048;

// Gives a larger preview of the same photo, or nothing; called on the caller's thread.
using LargerPreview = std::function<std::optional<ShotPreview>()>;

// The checks of one photo: `image` with the EXIF `orientation` still to apply, `larger` (may be empty) asked
// only when a face is found. The first form uses a face detector of the calling thread's own.
Assessment assess(const Image& image, int orientation, const LargerPreview& larger);
Assessment assess(const Image& image, int orientation, const LargerPreview& larger, FaceDetector& detector);

// Laplacian variance of the sharpest of 4 × 4 tiles, measured on a grey copy at most `workingPixels` on the
// long side (never enlarged, never below 8 × 8).
double sharpness(const Image& image);

// Ids whose sharpness is below `fraction` of the median; none with fewer than 5 results.
std::unordered_set<std::string> soft(const AssessmentMap& results, double fraction);

// The best frame of each burst (ids in time order): open eyes first, then clearly better face quality, then
// sharpness; ties go to the earlier frame. A burst with an unchecked frame gives nothing.
std::unordered_set<std::string> bestOfBursts(const std::vector<std::vector<std::string>>& groups,
                                             const AssessmentMap& results);

// The face and eye test: fills in faces, eyesClosed and faceQuality of `assessment`.
void faces(const Image& image, int orientation, const LargerPreview& larger, FaceDetector& detector,
           Assessment& assessment);

} // namespace SelvoKit::Assessor
