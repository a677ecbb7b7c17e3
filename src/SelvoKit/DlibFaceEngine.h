#pragma once

#include "SelvoKit/FaceDetector.h"
#include "SelvoKit/GreyImage.h"

#include <array>
#include <memory>
#include <vector>

namespace SelvoKit {

// A face as dlib finds it, in pixels of the grey picture searched.
struct FoundFace {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double confidence = 0;              // the detector's score; 0 is its own cut
    std::array<FacePoint, 68> points{}; // the 68-point face model

    // Its bounds rounded to whole pixels.
    PixelRect rect() const;
};

// The only place that calls dlib: its HOG frontal face detector (one per engine, not thread-safe) and its
// 68-point shape model (loaded once per process, shared).
class DlibFaceEngine {
public:
    DlibFaceEngine();
    ~DlibFaceEngine();
    DlibFaceEngine(const DlibFaceEngine&) = delete;
    DlibFaceEngine& operator=(const DlibFaceEngine&) = delete;

    // False when the shape model cannot be loaded.
    static bool ready();

    // Faces scoring at least `threshold`, found at least `smallestFace` × the picture's width wide where the
    // detector's window allows (the picture is searched enlarged when needed, at most twice its size).
    // Nothing without the shape model. Both throw what dlib throws (such as std::bad_alloc).
    std::vector<FoundFace> find(const GreyImage& grey, double smallestFace, double threshold);

    // The 68 points of faces known to lie in the given rectangles (confidence 0).
    static std::vector<FoundFace> place(const GreyImage& grey, const std::vector<PixelRect>& faces);

private:
    struct Detector;
    std::unique_ptr<Detector> detector;
};

} // namespace SelvoKit
