// Decodes the input as a camera RAW file.

#include "DecoderInput.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/RAWDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    DecoderInput::decode(bytes, size, SelvoKit::ImageSize::raw, SelvoKit::decodeRAW);
    return 0;
}
