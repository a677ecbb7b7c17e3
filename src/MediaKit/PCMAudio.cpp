#include "MediaKit/PCMAudio.h"

#include "MediaKit/BigEndian.h"

namespace MediaKit {

bool isUncompressedAudio(FourCC codec) {
    for (const char* code : {"lpcm", "sowt", "twos", "in24", "in32", "fl32", "fl64", "raw "})
        if (codec == FourCC(code)) return true;
    return false;
}

std::optional<std::uint32_t> bytesPerFrame(std::span<const std::uint8_t> entry) {
    if (entry.size() < 36) return std::nullopt;
    std::uint64_t bytes = 0;
    switch (be16(entry, 16)) {
    case 1:
        if (entry.size() >= 52) bytes = be32(entry, 44);
        break;
    case 2:
        if (entry.size() >= 72 && be32(entry, 68) == 1) bytes = be32(entry, 64);
        break;
    default:
        break;
    }
    if (bytes == 0) bytes = std::uint64_t{be16(entry, 24)} * be16(entry, 26) / 8;
    if (bytes == 0 || bytes > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(bytes);
}

} // namespace MediaKit
