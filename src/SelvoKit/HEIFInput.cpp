/*
 * Lets libheif pull a file's bytes out of a byte source through callbacks that share one cursor as
 * their user data. The constructor parses the file at once; if that fails the context stays null,
 * and asking for the primary image then gives a null handle.
 */
#include "SelvoKit/HEIFInput.h"

namespace SelvoKit {
namespace {

int64_t heifPosition(void* userData) { return static_cast<int64_t>(static_cast<SourceCursor*>(userData)->position); }
int heifRead(void* target, size_t count, void* userData) {
    // libheif takes 0 as success, so a read shorter than asked for is reported as a failure.
    return static_cast<SourceCursor*>(userData)->read(target, count) == count ? 0 : -1;
}
int heifSeek(int64_t position, void* userData) {
    auto& cursor = *static_cast<SourceCursor*>(userData);
    // A position equal to the size is accepted, being the end of the file.
    if (position < 0 || static_cast<std::uint64_t>(position) > cursor.source.size()) return -1;
    cursor.position = static_cast<std::uint64_t>(position);
    return 0;
}
heif_reader_grow_status heifWait(int64_t size, void* userData) {
    return size >= 0 && static_cast<std::uint64_t>(size) <= static_cast<SourceCursor*>(userData)->source.size()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

heif_context* read(SourceCursor& cursor) {
    // Static because the context goes on using the reader after this function returns.
    static const heif_reader reader{1, heifPosition, heifRead, heifSeek, heifWait};
    heif_context* context = heif_context_alloc();
    if (context && heif_context_read_from_reader(context, &reader, &cursor, nullptr).code != heif_error_Ok) {
        heif_context_free(context);
        return nullptr;
    }
    return context;
}

} // namespace

// The cursor is declared before the context, so it exists when parsing starts and is destroyed
// after the context that reads through it.
HEIFInput::HEIFInput(const ByteKit::ByteSource& source) : cursor{source}, context(read(cursor), heif_context_free) {}

HEIFInput::ImageHandle HEIFInput::primaryImage() const {
    heif_image_handle* primary = nullptr;
    if (!context || heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) primary = nullptr;
    return ImageHandle(primary, heif_image_handle_release);
}

} // namespace SelvoKit
