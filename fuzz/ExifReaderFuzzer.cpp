// Reads the photo metadata of the input through the byte-source input Exiv2 is given.

#include "ByteKit/MemorySource.h"
#include "SelvoKit/ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    (void)SelvoKit::ExifReader::read(ByteKit::MemorySource(ByteKit::Bytes(bytes, bytes + size)));
    return 0;
}
