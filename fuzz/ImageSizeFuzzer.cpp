// Runs every size reader over the input, whatever its first bytes announce; a size given is within the limit.

#include "ByteKit/MemorySource.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/PixelLimit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    namespace ImageSize = SelvoKit::ImageSize;
    const ByteKit::MemorySource source(ByteKit::Bytes(bytes, bytes + size));
    for (const auto reader : {ImageSize::jpeg, ImageSize::png, ImageSize::tiff, ImageSize::heif, ImageSize::raw,
                              ImageSize::rendered}) {
        const auto found = reader(source);
        if (found && !SelvoKit::withinPixelLimit(found->width, found->height)) __builtin_trap();
    }
    return 0;
}
