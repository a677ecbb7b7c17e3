/*
 * Wraps dlib's face detector and shape model behind plain structs in pixels of the picture given.
 * A search copies the grey picture into dlib's array, doubles it when small faces need it, runs
 * the detector and fits the 68 points in each box. Placing skips the detector and fits points in
 * known boxes. Both return nothing when the model is missing or the picture is empty.
 */
#include "SelvoKit/DlibFaceEngine.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include <algorithm>
#include <cmath>

namespace SelvoKit {
namespace {

constexpr const char* shapeModelFile = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// The detector's window: smaller faces are found only in an enlarged copy.
constexpr double detectorWindow = 80;

std::shared_ptr<const dlib::shape_predictor> loadShapeModel() {
    try {
        auto model = std::make_shared<dlib::shape_predictor>();
        dlib::deserialize(shapeModelFile) >> *model;
        return model;
    } catch (...) {
        return nullptr;
    }
}

// The first call loads the model, and threads arriving meanwhile wait for it. A failed load is
// kept as null and not tried again in this process.
const std::shared_ptr<const dlib::shape_predictor>& shapeModel() {
    static const auto model = loadShapeModel();
    return model;
}

// dlib takes rows before columns, hence height first. The flat copy needs the grey pixels to be
// packed row by row without padding.
dlib::array2d<unsigned char> dlibImage(const GreyImage& grey) {
    dlib::array2d<unsigned char> pixels(grey.height, grey.width);
    std::copy(grey.pixels.begin(), grey.pixels.end(), static_cast<unsigned char*>(dlib::image_data(pixels)));
    return pixels;
}

// The face in `box` of `pixels`, which are the picture enlarged `scale` times.
FoundFace shaped(const dlib::array2d<unsigned char>& pixels, const dlib::rectangle& box, double scale) {
    // Box and points are divided by the scale to return to the original picture: a left edge of
    // 200 at scale 2 becomes 100.
    FoundFace face{box.left() / scale, box.top() / scale, box.width() / scale, box.height() / scale};
    const auto shape = (*shapeModel())(pixels, box);
    for (unsigned long i = 0; i < shape.num_parts() && i < face.points.size(); ++i)
        face.points[i] = {shape.part(i).x() / scale, shape.part(i).y() / scale};
    return face;
}

} // namespace

PixelRect FoundFace::rect() const {
    return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), static_cast<int>(std::lround(width)),
            static_cast<int>(std::lround(height))};
}

struct DlibFaceEngine::Detector {
    dlib::frontal_face_detector hog = dlib::get_frontal_face_detector();
};

DlibFaceEngine::DlibFaceEngine() : detector(std::make_unique<Detector>()) {}

// Defined here because destroying the unique_ptr needs the complete Detector type.
DlibFaceEngine::~DlibFaceEngine() = default;

bool DlibFaceEngine::ready() { return shapeModel() != nullptr; }

std::vector<FoundFace> DlibFaceEngine::find(const GreyImage& grey, double smallestFace, double threshold) {
    if (!ready() || grey.width < 1 || grey.height < 1) return {};
    auto pixels = dlibImage(grey);
    double scale = 1;
    // For a smallest face of 0.05, a picture 1000 pixels wide gives 50 and is doubled, while one
    // 2000 wide gives 100 and is searched as it is.
    if (smallestFace * grey.width < detectorWindow) {
        dlib::pyramid_up(pixels);
        scale = 2;
    }
    std::vector<dlib::rect_detection> detections;
    detector->hog(pixels, detections, threshold);
    std::vector<FoundFace> faces;
    for (const auto& detection : detections) {
        faces.push_back(shaped(pixels, detection.rect, scale));
        faces.back().confidence = detection.detection_confidence;
    }
    return faces;
}

std::vector<FoundFace> DlibFaceEngine::place(const GreyImage& grey, const std::vector<PixelRect>& rects) {
    if (!ready() || grey.width < 1 || grey.height < 1) return {};
    const auto pixels = dlibImage(grey);
    std::vector<FoundFace> faces;
    for (const auto& rect : rects) {
        // dlib rectangles include their right and bottom edges, so left 10 and width 50 end at 59.
        faces.push_back(shaped(pixels, dlib::rectangle(rect.left, rect.top, rect.left + rect.width - 1,
                                                       rect.top + rect.height - 1), 1));
    }
    return faces;
}

} // namespace SelvoKit
