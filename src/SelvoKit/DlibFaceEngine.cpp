#include "SelvoKit/DlibFaceEngine.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include <algorithm>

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

const std::shared_ptr<const dlib::shape_predictor>& shapeModel() {
    static const auto model = loadShapeModel();
    return model;
}

} // namespace

struct DlibFaceEngine::Detector {
    dlib::frontal_face_detector hog = dlib::get_frontal_face_detector();
};

DlibFaceEngine::DlibFaceEngine() : detector(std::make_unique<Detector>()) {}

DlibFaceEngine::~DlibFaceEngine() = default;

bool DlibFaceEngine::ready() { return shapeModel() != nullptr; }

std::vector<FoundFace> DlibFaceEngine::find(const GreyImage& grey, double smallestFace, double threshold) {
    const auto& model = shapeModel();
    if (!model || grey.width < 1 || grey.height < 1) return {};

    dlib::array2d<unsigned char> pixels(grey.height, grey.width);
    std::copy(grey.pixels.begin(), grey.pixels.end(), static_cast<unsigned char*>(dlib::image_data(pixels)));
    double scale = 1;
    if (smallestFace * grey.width < detectorWindow) {
        dlib::pyramid_up(pixels);
        scale = 2;
    }

    std::vector<dlib::rect_detection> detections;
    detector->hog(pixels, detections, threshold);
    std::vector<FoundFace> faces;
    for (const auto& detection : detections) {
        const auto& box = detection.rect;
        FoundFace face{box.left() / scale, box.top() / scale, box.width() / scale, box.height() / scale,
                       detection.detection_confidence};
        const auto shape = (*model)(pixels, box);
        for (unsigned long i = 0; i < shape.num_parts() && i < face.points.size(); ++i)
            face.points[i] = {shape.part(i).x() / scale, shape.part(i).y() / scale};
        faces.push_back(face);
    }
    return faces;
}

} // namespace SelvoKit
