/*
 * Lets libtiff read a byte source through client callbacks. The constructor passes the cursor to
 * `open`, and libtiff hands it back to each callback as the handle, so seeks and reads share one
 * position. Closing releases nothing, because the cursor is a member that outlives the TIFF.
 */
#include "SelvoKit/TIFFInput.h"

#include <cstdio>

namespace SelvoKit {
namespace {

tmsize_t tiffRead(thandle_t handle, void* target, tmsize_t count) {
    if (count <= 0) return 0;
    return static_cast<tmsize_t>(static_cast<SourceCursor*>(handle)->read(target, static_cast<std::size_t>(count)));
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto& cursor = *static_cast<SourceCursor*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? cursor.position : whence == SEEK_END ? cursor.source.size() : 0;
    // The offset is unsigned, so a step back arrives wrapped and the sum wraps again: position 100
    // with an offset of -4 gives 96.
    cursor.position = base + offset;
    return cursor.position;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<SourceCursor*>(handle)->source.size(); }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}
// A nonzero result tells libtiff the message is dealt with, so its global handlers stay silent
// too.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* open(SourceCursor& cursor) {
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                                TIFFOpenOptionsFree);
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffQuiet, nullptr);
    // "m": never memory-map, the callbacks read with pread.
    return TIFFClientOpenExt("tiff", "rm", &cursor, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                             tiffUnmap, options.get());
}

} // namespace

TIFFInput::TIFFInput(const ByteKit::ByteSource& source) : cursor{source}, file(open(cursor), TIFFClose) {}

} // namespace SelvoKit
