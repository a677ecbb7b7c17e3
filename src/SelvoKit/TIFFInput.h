#pragma once

#include "ByteKit/ByteSource.h"
#include "SelvoKit/SourceCursor.h"

#include <tiffio.h>

#include <memory>

namespace SelvoKit {

// A TIFF opened read-only over a byte source through libtiff's callbacks, never memory-mapped, with libtiff's
// messages muted.
class TIFFInput {
public:
    explicit TIFFInput(const ByteKit::ByteSource& source);
    TIFFInput(const TIFFInput&) = delete;
    TIFFInput& operator=(const TIFFInput&) = delete;

    // Null when libtiff cannot open the source.
    TIFF* tiff() const { return file.get(); }
    // True once a read of the source failed (libtiff saw it as the end of the file).
    bool failedReading() const { return cursor.failed; }

private:
    SourceCursor cursor; // libtiff reads through it for as long as `file` is open
    std::unique_ptr<TIFF, void (*)(TIFF*)> file;
};

} // namespace SelvoKit
