// Decodes the input as a HEIF file.

#include "DecoderInput.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/HEIFDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    DecoderInput::decode(bytes, size, SelvoKit::ImageSize::heif, SelvoKit::decodeHEIF);
    return 0;
}
