/*
 * Turns a folder of JPEGs into pictures of a fixed size with a face in the middle, so that
 * benchmarks can choose how large the face appears. Decoded images go one at a time through
 * framed, which calls scaledToHeight and pastes the result on grey. Pixels are handled as four
 * bytes each throughout, and nothing is kept between calls.
 */
#include "FacePictures.h"

#include "SelvoKit/ImageFile.h"

#include <algorithm>
#include <cmath>

namespace FacePictures {

// The extension must be exactly ".jpg", so "A.JPG" is passed over. A file that fails to decode is
// left out without a message, which moves later images down one place for callers that count by
// position.
std::vector<SelvoKit::Image> decodedFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".jpg") files.push_back(entry.path());
    }
    // Directory iteration has no promised order; sorting makes each run see the same sequence.
    std::sort(files.begin(), files.end());
    std::vector<SelvoKit::Image> images;
    for (const auto& file : files) {
        if (auto image = SelvoKit::ImageFile::decode(file, 4096)) images.push_back(std::move(*image));
    }
    return images;
}

SelvoKit::Image copied(const SelvoKit::Image& image) {
    SelvoKit::Image copy(image.width(), image.height());
    std::copy_n(image.pixels(), image.byteSize(), copy.pixels());
    return copy;
}

SelvoKit::Image scaledToHeight(const SelvoKit::Image& image, int height) {
    // A 300 × 400 image brought to height 700 becomes 525 wide. The lower bound of 1 keeps a very
    // narrow image from rounding to no columns.
    const int width = std::max(1, static_cast<int>(std::lround(double(image.width()) * height / image.height())));
    SelvoKit::Image scaled(width, height);
    const double sx = double(image.width()) / width;
    const double sy = double(image.height()) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres rather than corners, so the picture doesn't shift. Going from 100
        // rows to 200, row 1 reads from 1.5 * 0.5 - 0.5 = 0.25, a quarter of the way from row 0 to
        // row 1. Row 0 would give -0.25 and row 199 would give 99.25; the clamp holds both at the
        // edge rows.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, image.height() - 1.0);
        const int y0 = static_cast<int>(fy);
        const int y1 = std::min(y0 + 1, image.height() - 1);
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, image.width() - 1.0);
            const int x0 = static_cast<int>(fx);
            const int x1 = std::min(x0 + 1, image.width() - 1);
            const double wx = fx - x0;
            for (int c = 0; c < 4; ++c) {
                const double top = image.row(y0)[x0 * 4 + c] * (1 - wx) + image.row(y0)[x1 * 4 + c] * wx;
                const double bottom = image.row(y1)[x0 * 4 + c] * (1 - wx) + image.row(y1)[x1 * 4 + c] * wx;
                scaled.row(y)[x * 4 + c] = static_cast<std::uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return scaled;
}

SelvoKit::Image framed(const SelvoKit::Image& face, int faceHeight, int width, int height) {
    const auto scaled = scaledToHeight(face, faceHeight);
    SelvoKit::Image frame(width, height);
    std::fill(frame.pixels(), frame.pixels() + frame.byteSize(), 128);
    // Negative when the scaled face is wider than the frame: 1300 in 1200 gives -50, and the
    // bounds checks below then crop 50 columns from each side.
    const int left = (width - scaled.width()) / 2;
    const int top = (height - scaled.height()) / 2;
    for (int y = 0; y < scaled.height(); ++y) {
        if (top + y < 0 || top + y >= height) continue;
        for (int x = 0; x < scaled.width(); ++x) {
            if (left + x < 0 || left + x >= width) continue;
            std::copy_n(scaled.row(y) + x * 4, 4, frame.row(top + y) + (left + x) * 4);
        }
    }
    return frame;
}

} // namespace FacePictures
