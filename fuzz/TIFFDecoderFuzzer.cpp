// Decodes the input as a TIFF file.

#include "DecoderInput.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/TIFFDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    DecoderInput::decode(bytes, size, SelvoKit::ImageSize::tiff, SelvoKit::decodeTIFF);
    return 0;
}
