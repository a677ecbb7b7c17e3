// Decodes the input as a JPEG stream.

#include "DecoderInput.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/JPEGDecoder.h"

// The shared harness reads the claimed size and picks the bound; the lambda ignores its source
// argument because decodeJPEG takes the original bytes directly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    DecoderInput::decode(bytes, size, SelvoKit::ImageSize::jpeg, [&](const ByteKit::ByteSource&, int maxPixels) {
        return SelvoKit::decodeJPEG({bytes, size}, maxPixels);
    });
    return 0;
}
