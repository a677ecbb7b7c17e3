/*
 * Tells uncompressed sound by its codec and reads frame and packet sizes from big-endian sound
 * descriptions. Both readers branch on the version at byte 16 and check the entry's length before
 * touching version-specific fields.
 */
#include "MediaKit/PCMAudio.h"

#include "MediaKit/BigEndian.h"

namespace MediaKit {

bool isUncompressedAudio(FourCC codec) {
    for (const char* code : {"lpcm", "sowt", "twos", "in24", "in32", "fl32", "fl64", "raw "})
        if (codec == FourCC(code)) return true;
    return false;
}

bool hasFixedSampleDurations(const Track& track) {
    return track.kind == Track::Kind::audio && (isUncompressedAudio(track.codec) || track.typicalDuration() == 1);
}

std::optional<std::uint32_t> bytesPerFrame(std::span<const std::uint8_t> entry) {
    if (entry.size() < 36) return std::nullopt;
    std::uint64_t bytes = 0;
    switch (be16(entry, 16)) {
    case 1:
        if (entry.size() >= 52) bytes = be32(entry, 44);
        break;
    case 2:
        // Version 2 gives bytes per packet, which equals bytes per frame only when a packet holds
        // one frame.
        if (entry.size() >= 72 && be32(entry, 68) == 1) bytes = be32(entry, 64);
        break;
    default:
        break;
    }
    // Falls back to channels times bits per sample: 2 channels of 16 bits give 4 bytes.
    if (bytes == 0) bytes = std::uint64_t{be16(entry, 24)} * be16(entry, 26) / 8;
    if (bytes == 0 || bytes > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(bytes);
}

std::optional<SoundPacket> constantPacket(std::span<const std::uint8_t> entry) {
    if (entry.size() < 18) return std::nullopt;
    SoundPacket packet;
    switch (be16(entry, 16)) {
    case 1:
        if (entry.size() < 52) return std::nullopt;
        packet = {be32(entry, 36), be32(entry, 44)};
        break;
    case 2:
        if (entry.size() < 72) return std::nullopt;
        packet = {be32(entry, 68), be32(entry, 64)};
        break;
    default:
        return std::nullopt;
    }
    // A zero in either field describes no usable packet.
    if (packet.frames == 0 || packet.bytes == 0) return std::nullopt;
    return packet;
}

} // namespace MediaKit
