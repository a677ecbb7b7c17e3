/*
 * Recognises H.264 and HEVC pictures in raw bytes by testing length-prefixed units one after
 * another. The unit method checks framing and the header bits common to both codecs, then lets
 * h264Unit or hevcUnit classify the payload; frame chains such units into one picture. What
 * learnHeaders gathers from a reference stream narrows what frame accepts, so it has to run before
 * frame for those limits to apply. A format without learnt values relies on the structural tests
 * alone.
 */
#include "MediaKit/NALUnits.h"

#include <algorithm>
#include <cstring>

namespace MediaKit {
namespace {

// No picture is read whole beyond this when learning headers.
constexpr std::size_t largestLearntSample = 64 << 20;

// Emulation prevention keeps 00 00 00, 00 00 01 and 00 00 02 out of every real NAL unit.
bool holdsStartCode(std::span<const std::uint8_t> unit) {
    const std::uint8_t* at = unit.data();
    const std::uint8_t* const end = unit.data() + unit.size();
    while (end - at >= 3) {
        // The search stops two bytes short of the end so that at[1] and at[2] stay inside the
        // unit. In 05 00 00 01 it finds the zero at index 1 and reports a start code; 00 00 03 is
        // passed over.
        at = static_cast<const std::uint8_t*>(std::memchr(at, 0, static_cast<std::size_t>(end - at - 2)));
        if (!at) return false;
        if (at[1] == 0 && at[2] <= 2) return true;
        ++at;
    }
    return false;
}

} // namespace

std::optional<NALFormat> NALFormat::fromSampleEntry(std::span<const std::uint8_t> entry, FourCC codec) {
    Codec kind;
    FourCC tag;
    std::size_t lengthByte;
    if (codec == FourCC("avc1") || codec == FourCC("avc3")) {
        kind = Codec::h264;
        tag = FourCC("avcC");
        // Position, within the configuration record, of the byte whose low two bits hold the
        // prefix length minus one.
        lengthByte = 4;
    } else if (codec == FourCC("hvc1") || codec == FourCC("hev1")) {
        kind = Codec::hevc;
        tag = FourCC("hvcC");
        lengthByte = 21;
    } else {
        return std::nullopt;
    }
    const std::optional<std::size_t> at = findCode(entry, tag);
    // The code is the type field of a box, so four size bytes must precede it; the record starts
    // right after it.
    if (!at || *at < 4) return std::nullopt;
    const std::size_t record = *at + 4;
    if (entry.size() < record + lengthByte + 1) return std::nullopt;
    // A byte of 0xFF gives 3 + 1, a four-byte prefix.
    return NALFormat(kind, (entry[record + lengthByte] & 3) + 1);
}

std::optional<NALFormat::Unit> NALFormat::unit(std::span<const std::uint8_t> data, std::size_t at,
                                               std::size_t maxSize, bool checkKnown) const {
    if (lengthSize_ <= 0) return std::nullopt;
    const auto prefix = static_cast<std::size_t>(lengthSize_);
    // The two extra bytes are the header bytes read below. Testing at first keeps the subtraction
    // from wrapping.
    if (at > data.size() || data.size() - at < prefix + 2) return std::nullopt;
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < prefix; ++i) {
        length = length << 8 | data[at + i];
        if (length > data.size()) return std::nullopt; // no unit can be longer than the data
    }
    const std::size_t available = data.size() - at - prefix;
    if (length < 2 || length > available || prefix + length > maxSize) return std::nullopt;

    const std::uint8_t b0 = data[at + prefix];
    const std::uint8_t b1 = data[at + prefix + 1];
    // The top bit of a NAL unit header must be zero in both codecs.
    if (b0 & 0x80) return std::nullopt;
    Unit found;
    found.size = prefix + static_cast<std::size_t>(length);
    // H.264 byte 0x65 is kept as 0x65, while HEVC bytes 0x26 0x01 become 0x2601.
    found.header = codec_ == Codec::h264 ? b0 : static_cast<std::uint16_t>(b0 << 8 | b1);
    if (checkKnown && knownHeaders && !knownHeaders->contains(found.header)) return std::nullopt;
    // Walks the whole unit, so it comes after the cheap tests that turn away most random bytes.
    if (holdsStartCode(data.subspan(at + prefix, static_cast<std::size_t>(length)))) return std::nullopt;
    return codec_ == Codec::h264 ? h264Unit(data, at + prefix, found) : hevcUnit(data, at + prefix, found);
}

std::optional<NALFormat::Unit> NALFormat::h264Unit(std::span<const std::uint8_t> data, std::size_t start,
                                                   Unit found) const {
    found.type = data[start] & 0x1F;
    if (found.type == 0 || found.type == 13 || found.type > 21) return std::nullopt;
    found.isVCL = found.type >= 1 && found.type <= 5;
    // The slice header opens with the first macroblock's number in Exp-Golomb code, where a
    // leading 1 bit means zero: the slice starts the picture.
    found.isFirstSlice = found.isVCL && (data[start + 1] & 0x80);
    // The first macroblock, slice type and picture parameter set of a first slice.
    found.sliceStart = std::uint32_t{found.header} << 8 | (data[start + 1] & 0xF8);
    found.startsAccessUnit = found.type >= 6 && found.type <= 9;
    found.isKeyframe = found.type == 5;
    return found;
}

std::optional<NALFormat::Unit> NALFormat::hevcUnit(std::span<const std::uint8_t> data, std::size_t start,
                                                   Unit found) const {
    const std::uint8_t b0 = data[start];
    const std::uint8_t b1 = data[start + 1];
    // The six-bit layer number straddles both bytes; only the base layer is accepted. The low
    // three bits hold the temporal number plus one, so zero is invalid. For 0x26 0x01 this gives
    // type 19, layer 0.
    const int layer = (b0 & 1) << 5 | b1 >> 3;
    if ((b1 & 7) == 0 || layer != 0) return std::nullopt;
    found.type = b0 >> 1;
    const bool accepted = found.type <= 9 || (found.type >= 16 && found.type <= 21) ||
                          (found.type >= 32 && found.type <= 41);
    // The third byte holds the first-slice flag read below.
    if (!accepted || data.size() - start < 3) return std::nullopt;
    found.isVCL = found.type < 32;
    found.isFirstSlice = found.isVCL && (data[start + 2] & 0x80);
    // The first-slice flag and what follows it up to the picture parameter set.
    found.sliceStart = std::uint32_t{found.header} << 8 | (data[start + 2] & 0xE0);
    // Type 40, SEI that follows the slices, is left out because it belongs to the current picture.
    found.startsAccessUnit = (found.type >= 32 && found.type <= 35) || found.type == 39;
    found.isKeyframe = found.type >= 16 && found.type <= 21;
    return found;
}

std::optional<NALFormat::Frame> NALFormat::frame(std::span<const std::uint8_t> data, std::size_t at,
                                                 std::size_t maxFrameSize) const {
    std::size_t p = at;
    bool sliceSeen = false;
    bool keyframe = false;
    std::uint16_t firstSliceHeader = 0;
    int slices = 0;
    while (true) {
        const std::optional<Unit> next = unit(data, p, maxFrameSize, true);
        if (!next) break;
        // Tested before p advances, so the next picture's unit is not counted. Parameter sets
        // ahead of the first slice pass because sliceSeen is still false.
        if (sliceSeen && (next->isFirstSlice || next->startsAccessUnit)) break;
        if (next->isVCL) {
            // Every slice of a picture carries the header of its first slice, and pictures have no more
            // slices than those of the reference.
            if (sliceSeen && (next->header != firstSliceHeader || (mostSlices && slices == *mostSlices))) break;
            // A later slice here means that at points into the middle of a picture.
            if (!sliceSeen && !next->isFirstSlice) return std::nullopt;
            if (!sliceSeen && knownSliceStarts && !knownSliceStarts->contains(next->sliceStart)) return std::nullopt;
            firstSliceHeader = next->header;
            ++slices;
            keyframe = keyframe || next->isKeyframe;
            sliceSeen = true;
        }
        p += next->size;
        // unit limits each unit by itself; this limits their sum, and an overlong picture is
        // refused rather than cut.
        if (p - at > maxFrameSize) return std::nullopt;
    }
    // Parameter sets or SEI without a slice make no picture.
    if (!sliceSeen) return std::nullopt;
    return Frame{at, p - at, keyframe};
}

void NALFormat::learnHeaders(const std::vector<Sample>& samples, const ByteKit::ByteSource& source,
                             std::size_t limit) {
    // Results are gathered in locals and stored only after the last read, so a throwing read
    // changes nothing.
    std::unordered_set<std::uint16_t> headers;
    std::unordered_set<std::uint32_t> sliceStarts;
    int slices = 0;
    const std::size_t count = std::min(limit, samples.size());
    for (std::size_t i = 0; i < count; ++i) {
        const ByteKit::Bytes bytes =
            source.read(samples[i].offset, std::min<std::size_t>(samples[i].size, largestLearntSample));
        std::size_t p = 0;
        int slicesHere = 0;
        while (p < bytes.size()) {
            // Known headers are not checked, or values from an earlier call would filter what is
            // learnt now.
            const std::optional<Unit> next = unit(bytes, p, bytes.size(), false);
            if (!next) break;
            headers.insert(next->header);
            if (next->isFirstSlice) sliceStarts.insert(next->sliceStart);
            slicesHere += next->isVCL;
            p += next->size;
        }
        slices = std::max(slices, slicesHere);
    }
    // An empty set would make every later check fail, whereas no set switches the check off. The
    // same holds for the slice starts and a slice count of zero.
    if (headers.empty()) knownHeaders.reset();
    else knownHeaders = std::move(headers);
    if (sliceStarts.empty()) knownSliceStarts.reset();
    else knownSliceStarts = std::move(sliceStarts);
    if (slices == 0) mostSlices.reset();
    else mostSlices = slices;
}

} // namespace MediaKit
