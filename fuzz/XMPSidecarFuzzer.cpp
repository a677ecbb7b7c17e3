// Reads a rating from the input as sidecar text, merges ratings into it, and reads the merged text back. The
// reading is a text search, so what it finds in a merged text that was never well-formed XMP is not checked.

#include "SelvoKit/XMPSidecar.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace SelvoKit;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    (void)XMPSidecar::parse(text);
    constexpr Rating::Flag flags[] = {Rating::Flag::none, Rating::Flag::pick, Rating::Flag::reject};
    const Rating rating{static_cast<std::int64_t>(size % 6), flags[size % 3], Rating::Label::green};
    for (const Rating& merged : {rating, Rating{}}) {
        if (const auto updated = XMPSidecar::update(text, merged)) (void)XMPSidecar::parse(*updated);
    }
    return 0;
}
