/*
 * Turns the engine's pixel results into face boxes as fractions of the picture, with eye outlines,
 * quality scores and closed-eye verdicts. One path searches a picture, drops weak detections that
 * the cascade does not confirm, and scores the rest. The other takes boxes found earlier, scales
 * them to a new picture and only places the points again. Both work on a grey copy of the full
 * picture and turn exceptions into an empty answer.
 */
#include "SelvoKit/DlibFaceDetector.h"

#include "SelvoKit/FaceConfirmation.h"
#include "SelvoKit/FaceRules.h"
#include "SelvoKit/SharpnessMeasure.h"

#include <algorithm>
#include <cmath>

namespace SelvoKit {
namespace {

// Side of the grey copy of a face that its sharpness is measured on.
constexpr int faceSample = 96;

// Points of the 68-point face model.
constexpr std::size_t rightEyeFirst = 36; // the subject's right eye, on the image's left
constexpr std::size_t leftEyeFirst = 42;
constexpr std::size_t eyePoints = 6;
constexpr std::size_t noseTip = 30;

// Relies on the model storing the six points of an eye next to each other, starting at `first`.
EyeOutline outline(const FoundFace& face, std::size_t first) {
    return {face.points.begin() + first, face.points.begin() + first + eyePoints};
}

FacePoint centre(const EyeOutline& eye) {
    FacePoint sum;
    for (const auto& point : eye) {
        sum.x += point.x;
        sum.y += point.y;
    }
    return {sum.x / eye.size(), sum.y / eye.size()};
}

double distance(const FacePoint& a, const FacePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

FaceBox normalisedBox(const FoundFace& face, const GreyImage& grey) {
    return {face.left / grey.width, face.top / grey.height, face.width / grey.width, face.height / grey.height};
}

double captureQuality(const FoundFace& face, const GreyImage& grey) {
    const auto crop = greyCrop(grey, static_cast<int>(face.left), static_cast<int>(face.top),
                               static_cast<int>(face.width), static_cast<int>(face.height), faceSample, faceSample);
    if (crop.pixels.empty()) return 0;

    const double variance = laplacianSharpness(crop);
    const double sharpness = variance / (variance + 60);

    // A score of 0 gives 0.5, and higher scores approach 1.
    const double confidence = 1 / (1 + std::exp(-2 * face.confidence));

    const auto nose = face.points[noseTip];
    const double a = distance(nose, centre(outline(face, rightEyeFirst)));
    const double b = distance(nose, centre(outline(face, leftEyeFirst)));
    // Distances of 30 and 20 give 1 - 10 / 50 = 0.8. When both are 0 the score is 0, which avoids
    // dividing by zero.
    const double pose = a + b > 0 ? 1 - std::abs(a - b) / (a + b) : 0;

    double total = 0;
    for (auto value : crop.pixels) total += value;
    const double mean = total / static_cast<double>(crop.pixels.size());
    // The divisor 79 is 255 - 176, so the score meets 1 at the upper bound without a jump. A mean
    // of 40 gives 0.5.
    const double exposure = mean < 80 ? mean / 80 : mean > 176 ? (255 - mean) / 79 : 1;

    return std::clamp(0.45 * sharpness + 0.25 * confidence + 0.15 * pose + 0.15 * exposure, 0.0, 1.0);
}

GreyImage grey(const Image& upright) { return greyImage(upright, upright.width(), upright.height()); }

// The cascade runs only for detections below the sure score, since the first test settles the
// others.
bool confirmedFace(const FoundFace& face, const GreyImage& grey) {
    return face.confidence >= DlibFaceDetector::sureScore || FaceConfirmation::confirmed(grey, face.rect());
}

} // namespace

std::optional<std::vector<LandmarkedFace>> DlibFaceDetector::landmarks(const Image& upright) {
    // Tells a missing model apart from a picture without faces, which gives an empty list.
    if (!DlibFaceEngine::ready()) return std::nullopt;
    try {
        const auto picture = grey(upright);
        std::vector<LandmarkedFace> faces;
        for (const auto& face : engine.find(picture, Assessor::smallestFace, detectionThreshold)) {
            if (!confirmedFace(face, picture)) continue;
            faces.push_back({normalisedBox(face, picture), outline(face, leftEyeFirst), outline(face, rightEyeFirst),
                             captureQuality(face, picture)});
        }
        return faces;
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<BlinkFace> DlibFaceDetector::blinks(const Image& upright, const std::vector<FaceBox>& near) {
    try {
        const auto picture = grey(upright);
        std::vector<PixelRect> rects;
        for (const auto& box : near) {
            // Fractions become pixels of this picture: x = 0.25 in a picture 2000 pixels wide
            // gives 500.
            rects.push_back({static_cast<int>(std::lround(box.x * picture.width)),
                             static_cast<int>(std::lround(box.y * picture.height)),
                             static_cast<int>(std::lround(box.width * picture.width)),
                             static_cast<int>(std::lround(box.height * picture.height))});
        }
        std::vector<BlinkFace> faces;
        // Without the shape model this gives no faces; otherwise one for each box, in the order of
        // `near`.
        for (const auto& face : DlibFaceEngine::place(picture, rects)) {
            const auto closed = [&](std::size_t first) {
                return Assessor::openness(outline(face, first)) < closedEyeOpenness;
            };
            faces.push_back({normalisedBox(face, picture), closed(leftEyeFirst), closed(rightEyeFirst)});
        }
        return faces;
    } catch (...) {
        return {};
    }
}

} // namespace SelvoKit
