/*
 * Compresses a bitmap to JPEG in memory with TurboJPEG and copies the result into an owned byte
 * buffer.
 */
#include "SelvoKit/JPEGEncoder.h"

#include <turbojpeg.h>

#include <memory>

namespace SelvoKit {

std::optional<ByteKit::Bytes> encodeJPEG(const Image& image, int quality) {
    if (image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
    if (!encoder) return std::nullopt;
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    // With `encoded` null, TurboJPEG allocates the output itself. RGBX makes it skip the fourth
    // byte.
    const int status = tjCompress2(encoder.get(), image.pixels(), image.width(), static_cast<int>(image.bytesPerRow()),
                                   image.height(), TJPF_RGBX, &encoded, &size, TJSAMP_420, quality, 0);
    // Taken over before the status check, so a failed call frees its buffer too.
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(encoded, tjFree);
    if (status != 0 || !encoded) return std::nullopt;
    return ByteKit::Bytes(encoded, encoded + size);
}

} // namespace SelvoKit
