#pragma once

#include "SelvoKit/Image.h"

#include <optional>
#include <vector>

namespace SelvoKit {

// A face's bounds as fractions of the upright image: x and width of its width, y (from the top) and height of
// its height.
struct FaceBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A point of an eye outline, in pixels of the upright image.
struct FacePoint {
    double x = 0;
    double y = 0;
};

// An eye outline: one corner, two points along the upper lid, the other corner, two along the lower lid (the
// order of the 68-point face model). Empty when the detector gave none.
using EyeOutline = std::vector<FacePoint>;

// A face with its eye outlines and how well it is captured (0 to 1).
struct LandmarkedFace {
    FaceBox box;
    EyeOutline leftEye;
    EyeOutline rightEye;
    std::optional<double> quality;
};

// A face with a closed verdict per eye.
struct BlinkFace {
    FaceBox box;
    bool leftEyeClosed = false;
    bool rightEyeClosed = false;
};

// The face services of the checks. An instance is not safe to share between threads: use one per worker.
class FaceDetector {
public:
    virtual ~FaceDetector() = default;

    // Every face found in an upright image, with eye outlines and capture quality; absent when detection
    // could not run at all.
    virtual std::optional<std::vector<LandmarkedFace>> landmarks(const Image& upright) = 0;

    // The faces of an upright image, with a closed flag per eye; empty when none is found or the detector
    // cannot run. `near` holds where faces were found on a smaller copy of the same photo: a detector may look
    // only around them.
    virtual std::vector<BlinkFace> blinks(const Image& upright, const std::vector<FaceBox>& near) = 0;
};

} // namespace SelvoKit
