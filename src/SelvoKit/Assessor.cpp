/*
 * Measures the sharpness and faces of one photo, and picks the soft photos and the best burst
 * frames out of many such results. A full check takes the sharpness first, then runs the detector
 * on the upright preview and, only when a wide enough face turns up, once more for blinks, on a
 * larger preview if there is one. The two functions over a whole shoot work on the finished
 * results alone and touch no image.
 */
#include "SelvoKit/Assessor.h"

#include "SelvoKit/DlibFaceDetector.h"
#include "SelvoKit/GreyImage.h"
#include "SelvoKit/Orientation.h"
#include "SelvoKit/SharpnessMeasure.h"

#include <algorithm>
#include <cmath>

namespace SelvoKit::Assessor {
namespace {

// EXIF orientations run from 1 to 8; anything else, such as 0, counts as 1, upright.
int validOrientation(int orientation) { return orientation >= 1 && orientation <= 8 ? orientation : 1; }

// Runs `use` on `image` turned upright, copying it only when it is not upright already.
template <class Use>
auto withUpright(const Image& image, int orientation, Use&& use) {
    if (orientation == 1) return use(image);
    // The upright copy lives only until `use` returns, so the result must not point into the
    // picture.
    return use(uprightCopy(image, orientation));
}

} // namespace

Assessment assess(const Image& image, int orientation, const LargerPreview& larger) {
    // One detector per thread, built on the thread's first call and kept for later ones, so
    // concurrent checks share none.
    thread_local DlibFaceDetector detector;
    return assess(image, orientation, larger, detector);
}

Assessment assess(const Image& image, int orientation, const LargerPreview& larger, FaceDetector& detector) {
    Assessment assessment;
    assessment.sharpness = sharpness(image);
    faces(image, orientation, larger, detector, assessment);
    return assessment;
}

double sharpness(const Image& image) {
    const int width = image.width();
    const int height = image.height();
    // The inner 1 avoids a division by zero for an empty image, the outer 1.0 caps the scale for
    // small ones. 4096 × 2731 gives 0.25 and a grey copy of 1024 × 682.
    const double scale = std::min(static_cast<double>(workingPixels) / std::max({width, height, 1}), 1.0);
    // The floor matters for long, thin pictures: 4096 × 16 would otherwise shrink to 4 rows.
    const int greyWidth = std::max(8, static_cast<int>(width * scale));
    const int greyHeight = std::max(8, static_cast<int>(height * scale));
    return laplacianSharpness(greyImage(image, greyWidth, greyHeight));
}

std::unordered_set<std::string> soft(const AssessmentMap& results, double fraction) {
    if (results.size() < 5) return {};
    std::vector<double> values;
    values.reserve(results.size());
    for (const auto& [id, result] : results) values.push_back(result.sharpness);
    // With an even count this is the upper of the two middle values: of 6 results, the fourth
    // smallest.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    // Sharpness 10, 20, 30, 40 and 50 with a fraction of 0.5 gives a threshold of 15, so only the
    // first is soft.
    const double threshold = *middle * fraction;
    std::unordered_set<std::string> ids;
    for (const auto& [id, result] : results) {
        if (result.sharpness < threshold) ids.insert(id);
    }
    return ids;
}

std::unordered_set<std::string> bestOfBursts(const std::vector<std::vector<std::string>>& groups,
                                             const AssessmentMap& results) {
    // Quality decides only when both frames have one and they differ by more than 0.05: 0.80 beats
    // 0.70 whatever the sharpness, but against 0.77 sharpness decides. This tolerance makes the
    // order non-transitive, so it suits the single pass below but not a sort.
    const auto better = [](const Assessment& candidate, const Assessment& best) {
        const bool candidateBlinks = candidate.eyesClosed > 0;
        if (candidateBlinks != (best.eyesClosed > 0)) return !candidateBlinks;
        if (candidate.faceQuality && best.faceQuality && std::abs(*candidate.faceQuality - *best.faceQuality) > 0.05)
            return *candidate.faceQuality > *best.faceQuality;
        return candidate.sharpness > best.sharpness;
    };
    std::unordered_set<std::string> best;
    for (const auto& group : groups) {
        const std::string* bestId = nullptr;
        const Assessment* bestResult = nullptr;
        bool complete = true;
        for (const auto& id : group) {
            const auto found = results.find(id);
            if (found == results.end()) {
                complete = false;
                break;
            }
            if (!bestResult || better(found->second, *bestResult)) {
                bestId = &id;
                bestResult = &found->second;
            }
        }
        // An empty group counts as complete but has no best frame, hence the second test.
        if (complete && bestId) best.insert(*bestId);
    }
    return best;
}

void faces(const Image& image, int orientation, const LargerPreview& larger, FaceDetector& detector,
           Assessment& assessment) {
    const auto found = withUpright(image, validOrientation(orientation),
                                   [&](const Image& upright) { return detector.landmarks(upright); });
    // No answer from the detector leaves the assessment as it was; an empty list goes on and sets
    // the face count to 0.
    if (!found) return;

    std::vector<const LandmarkedFace*> counted;
    for (const auto& face : *found) {
        // The best quality is taken over all faces found, including those too narrow to be counted
        // below.
        if (face.quality && (!assessment.faceQuality || *face.quality > *assessment.faceQuality))
            assessment.faceQuality = face.quality;
        if (face.box.width >= smallestFace) counted.push_back(&face);
    }
    assessment.faces = static_cast<std::int64_t>(counted.size());
    if (counted.empty()) return;

    std::optional<ShotPreview> bigger = larger ? larger() : std::nullopt;
    // Without a larger picture the eye test uses the first one. Pixels and orientation must come
    // from the same source, since the two pictures may be stored turned differently.
    const bool useBigger = bigger && bigger->image;
    const Image& eyeImage = useBigger ? *bigger->image : image;
    const int eyeOrientation = validOrientation(useBigger ? bigger->orientation : orientation);
    std::vector<FaceBox> near;
    for (const auto* face : counted) near.push_back(face->box);
    const auto blinks = withUpright(eyeImage, eyeOrientation,
                                    [&](const Image& upright) { return detector.blinks(upright, near); });

    std::int64_t blinkFaces = 0;
    std::int64_t closed = 0;
    for (const auto& face : blinks) {
        if (face.box.width < smallestFace) continue;
        ++blinkFaces;
        if (face.leftEyeClosed && face.rightEyeClosed) ++closed;
    }
    // The blink pass decides only if it saw a wide enough face itself. The face count keeps the
    // higher of both passes: 3 counted and 2 seen here stay 3.
    if (blinkFaces > 0) {
        assessment.faces = std::max(blinkFaces, assessment.faces);
        assessment.eyesClosed = closed;
        return;
    }
    // Otherwise the eye outlines of the first pass decide; both eyes must be below the limit, so a
    // wink counts as open.
    assessment.eyesClosed = std::count_if(counted.begin(), counted.end(), [](const LandmarkedFace* face) {
        return openness(face->leftEye) < closedOutlineOpenness && openness(face->rightEye) < closedOutlineOpenness;
    });
}

} // namespace SelvoKit::Assessor
