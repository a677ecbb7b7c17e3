#include "Pictures.h"

#include <turbojpeg.h>

#include <cstdlib>
#include <stdexcept>

namespace Pictures {

SelvoKit::Image quadrants(int width, int height) {
    SelvoKit::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            const Colour& c = bottom ? (right ? white : blue) : (right ? green : red);
            for (int i = 0; i < 4; ++i) image.row(y)[x * 4 + i] = static_cast<std::uint8_t>(c[i]);
        }
    }
    return image;
}

Colour colourAt(const SelvoKit::Image& image, double x, double y) {
    const int column = std::min(image.width() - 1, static_cast<int>(x * image.width()));
    const int row = std::min(image.height() - 1, static_cast<int>(y * image.height()));
    const std::uint8_t* pixel = image.row(row) + column * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

bool near(const Colour& a, const Colour& b, int tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    }
    return true;
}

ByteKit::Bytes jpeg(const SelvoKit::Image& image, int quality) {
    tjhandle handle = tjInitCompress();
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, image.pixels(), image.width(), static_cast<int>(image.bytesPerRow()),
                                   image.height(), TJPF_RGBA, &output, &size, TJSAMP_420, quality, 0);
    ByteKit::Bytes bytes;
    if (status == 0) bytes.assign(output, output + size);
    tjFree(output);
    tjDestroy(handle);
    if (bytes.empty()) throw std::runtime_error("JPEG encoding failed");
    return bytes;
}

std::string text(const ByteKit::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace Pictures
