/*
 * Extracts the parameter sets stored in a sample entry's avcC or hvcC box and judges later NAL
 * units against them. The box is located by its tag, cut into length-prefixed units by the walker
 * for its codec, and each unit is parsed into a table keyed by its id. After that the tables are
 * only read: a repeated parameter set is compared with the entry of its id, and a picture's first
 * slice header is parsed with the sets it refers to. Any malformed length or unreadable set
 * abandons the whole configuration.
 */
#include "MediaKit/DecoderConfiguration.h"

#include "MediaKit/BigEndian.h"

#include <algorithm>
#include <vector>

namespace MediaKit {
namespace {

enum H264Type { h264Slice = 1, h264PartitionA = 2, h264IDRSlice = 5, h264Sequence = 7, h264Picture = 8 };
enum HEVCType { hevcVideo = 32, hevcSequence = 33, hevcPicture = 34 };

// The H.264 type is the low five bits of the first byte (0x67 gives 7), the HEVC type the six bits
// below the top one (0x42 gives 33). Both read unit[0], so callers check the length first.
int h264Type(std::span<const std::uint8_t> unit) { return unit[0] & 0x1F; }
int hevcType(std::span<const std::uint8_t> unit) { return unit[0] >> 1 & 0x3F; }

// The configuration record after the tag in the entry, as far as the box holding it reaches.
std::optional<std::span<const std::uint8_t>> record(std::span<const std::uint8_t> entry, FourCC tag) {
    const std::optional<std::size_t> at = findCode(entry, tag);
    // The box size stands in the four bytes before the tag, so a match nearer the start cannot be
    // a box.
    if (!at || *at < 4) return std::nullopt;
    const std::size_t size = be32(entry, *at - 4);
    if (size < 8) return std::nullopt;
    // The size counts its own eight header bytes: a size of 50 leaves 42 bytes of content, fewer
    // if the entry ends earlier.
    return entry.subspan(*at + 4, std::min(size - 8, entry.size() - *at - 4));
}

// The parameter sets of an avcC record: counted lists of sequence and picture parameter sets.
std::optional<std::vector<std::span<const std::uint8_t>>> avcParameterSets(std::span<const std::uint8_t> avcC) {
    std::vector<std::span<const std::uint8_t>> sets;
    std::size_t at = 5;
    for (int list = 0; list < 2; ++list) {
        if (at >= avcC.size()) return std::nullopt;
        // The sequence set count shares its byte with three reserved bits; the picture set count
        // fills a whole byte.
        const int count = list == 0 ? avcC[at] & 0x1F : avcC[at];
        ++at;
        for (int k = 0; k < count; ++k) {
            // `at` never passes the end of the record, so this unsigned subtraction cannot wrap.
            if (avcC.size() - at < 2) return std::nullopt;
            const std::size_t length = be16(avcC, at);
            if (length == 0 || avcC.size() - at - 2 < length) return std::nullopt;
            sets.push_back(avcC.subspan(at + 2, length));
            at += 2 + length;
        }
    }
    // Bytes after the picture sets, such as the high profile extension, are ignored.
    return sets;
}

// The NAL units of an hvcC record: arrays of units of one type each.
std::optional<std::vector<std::span<const std::uint8_t>>> hevcParameterSets(std::span<const std::uint8_t> hvcC) {
    std::vector<std::span<const std::uint8_t>> sets;
    if (hvcC.size() < 23) return std::nullopt;
    // The fixed part is 23 bytes long and its last byte counts the arrays. Each array starts with
    // a type byte, skipped here because `add` takes the type from the unit's own header, and a
    // 16-bit unit count.
    std::size_t at = 23;
    for (int array = 0; array < hvcC[22]; ++array) {
        if (hvcC.size() - at < 3) return std::nullopt;
        const std::size_t count = be16(hvcC, at + 1);
        at += 3;
        for (std::size_t k = 0; k < count; ++k) {
            if (hvcC.size() - at < 2) return std::nullopt;
            const std::size_t length = be16(hvcC, at);
            if (length < 2 || hvcC.size() - at - 2 < length) return std::nullopt;
            sets.push_back(hvcC.subspan(at + 2, length));
            at += 2 + length;
        }
    }
    return sets;
}

// Equality covers just the fields the parser keeps, so sets whose bytes differ elsewhere still
// count as the same.
template <typename Sets, typename Parse>
bool sameAsKnown(const Sets& known, std::span<const std::uint8_t> unit, Parse parse) {
    const auto parsed = parse(unit);
    if (!parsed) return false;
    const auto found = known.find(parsed->id);
    return found != known.end() && found->second == *parsed;
}

} // namespace

std::optional<DecoderConfiguration> DecoderConfiguration::fromSampleEntry(std::span<const std::uint8_t> entry, FourCC codec) {
    const std::optional<NALFormat> format = NALFormat::fromSampleEntry(entry, codec);
    if (!format) return std::nullopt;
    const bool h264 = format->codec() == NALFormat::Codec::h264;
    const std::optional<std::span<const std::uint8_t>> found = record(entry, h264 ? "avcC" : "hvcC");
    if (!found) return std::nullopt;
    const auto units = h264 ? avcParameterSets(*found) : hevcParameterSets(*found);
    if (!units) return std::nullopt;
    DecoderConfiguration configuration(format->codec());
    for (const std::span<const std::uint8_t> unit : *units)
        if (!configuration.add(unit)) return std::nullopt;
    // Every slice header names a picture parameter set, so a record without one could not be used
    // to read any slice.
    if (h264 ? configuration.h264.pictures.empty() : configuration.hevc.pictures.empty()) return std::nullopt;
    return configuration;
}

// A later sequence or picture set replaces an earlier one of the same id. Units of other types are
// accepted without being stored.
bool DecoderConfiguration::add(std::span<const std::uint8_t> unit) {
    if (unit.empty()) return false;
    if (codec == NALFormat::Codec::h264) {
        if (h264Type(unit) == h264Sequence) {
            const std::optional<H264::SequenceParameters> sps = H264::sequenceParameters(unit);
            if (!sps) return false;
            h264.sequences[sps->id] = *sps;
        } else if (h264Type(unit) == h264Picture) {
            const std::optional<H264::PictureParameters> pps = H264::pictureParameters(unit);
            if (!pps) return false;
            h264.pictures[pps->id] = *pps;
        }
        return true;
    }
    if (unit.size() < 2) return false;
    switch (hevcType(unit)) {
    case hevcVideo:
        if (const std::optional<std::uint32_t> id = HEVC::videoParametersID(unit)) hevc.videoIDs.push_back(*id);
        else return false;
        return true;
    case hevcSequence:
        if (const std::optional<HEVC::SequenceParameters> sps = HEVC::sequenceParameters(unit)) hevc.sequences[sps->id] = *sps;
        else return false;
        return true;
    case hevcPicture:
        if (const std::optional<HEVC::PictureParameters> pps = HEVC::pictureParameters(unit)) hevc.pictures[pps->id] = *pps;
        else return false;
        return true;
    default:
        return true; // SEI in the record
    }
}

bool DecoderConfiguration::agrees(std::span<const std::uint8_t> unit) const {
    if (codec == NALFormat::Codec::h264) {
        if (unit.size() < 2) return true;
        switch (h264Type(unit)) {
        case h264Sequence: return sameAsKnown(h264.sequences, unit, H264::sequenceParameters);
        case h264Picture: return sameAsKnown(h264.pictures, unit, H264::pictureParameters);
        default: break;
        }
        // Data partitions B and C carry no slice header.
        const bool slice = h264Type(unit) == h264Slice || h264Type(unit) == h264PartitionA || h264Type(unit) == h264IDRSlice;
        // The slice header opens with first_mb_in_slice in Exp-Golomb code, where zero is the
        // single bit 1. A set top bit therefore means the slice starts at macroblock 0.
        const bool firstSlice = slice && (unit[1] & 0x80);
        return !firstSlice || H264::sliceHeaderFits(unit, h264);
    }
    if (unit.size() < 3) return true;
    const int type = hevcType(unit);
    switch (type) {
    case hevcVideo: {
        const std::optional<std::uint32_t> id = HEVC::videoParametersID(unit);
        // Video parameter sets are matched by id alone.
        return id && std::find(hevc.videoIDs.begin(), hevc.videoIDs.end(), *id) != hevc.videoIDs.end();
    }
    case hevcSequence: return sameAsKnown(hevc.sequences, unit, HEVC::sequenceParameters);
    case hevcPicture: return sameAsKnown(hevc.pictures, unit, HEVC::pictureParameters);
    default: break;
    }
    // Types below 32 are the slice types. Their two-byte header is followed by
    // first_slice_segment_in_pic_flag, the top bit of the third byte.
    const bool firstSlice = type < 32 && (unit[2] & 0x80);
    return !firstSlice || HEVC::sliceHeaderFits(unit, hevc);
}

} // namespace MediaKit
