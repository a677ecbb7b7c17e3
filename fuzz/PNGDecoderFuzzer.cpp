// Decodes the input as a PNG file.

#include "DecoderInput.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/PNGDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    DecoderInput::decode(bytes, size, SelvoKit::ImageSize::png, SelvoKit::decodePNG);
    return 0;
}
