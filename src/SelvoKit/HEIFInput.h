#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/SourceCursor.h"

#include <libheif/heif.h>

#include <memory>

namespace SelvoKit {

// A HEIF file read over a byte source through libheif's reader callbacks.
class HEIFInput {
public:
    using ImageHandle = std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)>;

    explicit HEIFInput(const ByteKit::ByteSource& source);
    HEIFInput(const HEIFInput&) = delete;
    HEIFInput& operator=(const HEIFInput&) = delete;

    // The primary image, null when libheif cannot read the file or it has none.
    ImageHandle primaryImage() const;
    // True once a read of the source failed.
    bool failedReading() const { return cursor.failed; }

private:
    SourceCursor cursor; // libheif reads through it for as long as `context` lives
    std::unique_ptr<heif_context, void (*)(heif_context*)> context;
};

} // namespace SelvoKit
