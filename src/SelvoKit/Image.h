#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace SelvoKit {

// An 8-bit RGBA bitmap with premultiplied alpha: rows from the top, each exactly width × 4 bytes, no padding.
// A decoder fills it once; after that it is shared read-only as a SharedImage, so a view can wrap the pixels
// (QImage::Format_RGBA8888_Premultiplied) and a check can read them without a copy, for as long as it holds
// the pointer.
class Image {
public:
    // Pixels are left uninitialised for the decoder to fill; throws std::bad_alloc when they cannot be had.
    Image(int width, int height);

    Image(Image&&) = default;
    Image& operator=(Image&&) = default;

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t bytesPerRow() const { return static_cast<std::size_t>(width_) * 4; }
    std::size_t byteSize() const { return bytesPerRow() * static_cast<std::size_t>(height_); }

    std::uint8_t* pixels() { return pixels_.get(); }
    const std::uint8_t* pixels() const { return pixels_.get(); }
    std::uint8_t* row(int y) { return pixels_.get() + bytesPerRow() * static_cast<std::size_t>(y); }
    const std::uint8_t* row(int y) const { return pixels_.get() + bytesPerRow() * static_cast<std::size_t>(y); }

private:
    int width_;
    int height_;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

using SharedImage = std::shared_ptr<const Image>;

// Multiplies each colour of `count` RGBA pixels by its alpha.
void premultiply(std::uint8_t* pixels, std::size_t count);

} // namespace SelvoKit
