#pragma once

#include "SelvoKit/DlibFaceEngine.h"
#include "SelvoKit/FaceDetector.h"

namespace SelvoKit {

// Faces from dlib's HOG frontal face detector, eye outlines from its 68-point shape model. Each instance
// owns its detector (not thread-safe); the shape model is loaded once per process and shared.
// The closed verdicts come from the outlines on the picture they are asked of (the larger preview).
//
// Capture quality of a face, 0 to 1, the weighted mean of four scores:
//   0.45 × sharpness of the face: the sharpest-tile Laplacian variance v of the face box drawn at 96 × 96
//          pixels, as v / (v + 60), so a soft or shaken face loses most of it;
//   0.25 × the detector's confidence s, as 1 / (1 + e^(−2s)), which falls for blurred, turned or hidden faces;
//   0.15 × pose: 1 − |a − b| / (a + b), with a and b the distances from the nose tip to the two eye centres
//          (1 when the face looks straight at the camera);
//   0.15 × exposure: 1 while the face's mean grey is within 80 to 176, falling linearly to 0 at black or white.
class DlibFaceDetector final : public FaceDetector {
public:
    // An eye whose openness (Assessor::openness) is below this counts as closed. Calibrated on face photos set
    // into larger frames: open eyes measured 0.187 and up, closed ones mostly below 0.18.
    static constexpr double closedEyeOpenness = 0.185;

    // Detections scoring at least this are faces (the detector's own cut).
    static constexpr double sureScore = 0;
    // Detections scoring from this up to `sureScore` are faces only when the frontal-face cascade confirms
    // them (FaceConfirmation): the detector scores faces with closed eyes lower, and windows, doors and reliefs
    // of buildings there too.
    static constexpr double detectionThreshold = -0.3;

    // Absent when the shape model cannot be loaded.
    std::optional<std::vector<LandmarkedFace>> landmarks(const Image& upright) override;
    // The faces given, their eyes outlined afresh on this (larger) picture: the same detector has already
    // searched the smaller copy at the scale this one has, so it is not searched again.
    std::vector<BlinkFace> blinks(const Image& upright, const std::vector<FaceBox>& near) override;

private:
    DlibFaceEngine engine;
};

} // namespace SelvoKit
