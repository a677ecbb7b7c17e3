// H.264 parameter sets and slice headers, read as far as a slice header's layout depends on them.
#include "MediaKit/H264Syntax.h"

#include "MediaKit/BitReader.h"

namespace MediaKit::H264 {
namespace {

// Parameter sets are small; a slice header ends within its first bytes.
constexpr std::size_t mostParameterSetBytes = 4096;
constexpr std::size_t mostSliceHeaderBytes = 2048;

// Profiles whose sequence parameter sets carry chroma format, bit depths and scaling lists.
// Reading those fields for another profile, or missing them for one of these, would shift every
// field after them.
bool highProfile(std::uint32_t profile) {
    for (const std::uint32_t high : {100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u})
        if (profile == high) return true;
    return false;
}

// Each entry is coded as a difference from the last one, modulo 256. A result of zero ends the
// coded part early: a first delta of -8 gives (8 - 8 + 256) % 256 = 0, and no further codes are
// read for this list.
bool skipScalingList(BitReader& r, int size) {
    std::int32_t last = 8, next = 8;
    for (int j = 0; j < size && next != 0; ++j) {
        const std::int32_t delta = r.se();
        if (delta < -128 || delta > 127) return false;
        next = (last + delta + 256) % 256;
        if (next != 0) last = next;
    }
    return !r.failed();
}

enum SliceType { p = 0, b = 1, i = 2, sp = 3, si = 4 };

bool skipReferenceListModification(BitReader& r) {
    if (!r.flag()) return true;
    // Allows 32 modifications and the closing 3. The bound also ends the loop on damaged data that
    // never closes the list.
    for (int entries = 0; entries <= 32; ++entries) {
        const std::uint32_t idc = r.ue();
        if (r.failed() || idc > 3) return false;
        if (idc == 3) return true;
        r.ue(); // abs_diff_pic_num_minus1 or long_term_pic_num
    }
    return false;
}

bool skipWeights(BitReader& r, std::uint32_t references, bool chroma) {
    for (std::uint32_t ref = 0; ref < references; ++ref) {
        if (r.flag()) {
            // One weight and one offset for luma; the chroma branch below reads such a pair for
            // each of the two chroma planes.
            for (int k = 0; k < 2; ++k)
                if (const std::int32_t value = r.se(); value < -128 || value > 127) return false;
        }
        if (chroma && r.flag()) {
            for (int k = 0; k < 4; ++k)
                if (const std::int32_t value = r.se(); value < -128 || value > 127) return false;
        }
    }
    return !r.failed();
}

bool skipReferenceMarking(BitReader& r, bool idr) {
    if (idr) {
        r.skip(2); // no_output_of_prior_pics_flag, long_term_reference_flag
        return !r.failed();
    }
    if (!r.flag()) return !r.failed();
    // At most 66 operations and the closing 0. Operation 3 carries two values and operation 5
    // none, which is why the conditions overlap instead of forming a switch.
    for (int operations = 0; operations <= 66; ++operations) {
        const std::uint32_t operation = r.ue();
        if (r.failed() || operation > 6) return false;
        if (operation == 0) return true;
        if (operation == 1 || operation == 3) r.ue(); // difference_of_pic_nums_minus1
        if (operation == 2) r.ue();                   // long_term_pic_num
        if (operation == 3 || operation == 6) r.ue(); // long_term_frame_idx
        if (operation == 4) r.ue();                   // max_long_term_frame_idx_plus1
    }
    return false;
}

} // namespace

// Fields are read strictly in order, since most have variable length and one wrong step misplaces
// the rest. Range checks on the way bound the loops and the later bit counts; reading stops at
// frame_mbs_only_flag, the last field a slice header depends on.
std::optional<SequenceParameters> sequenceParameters(std::span<const std::uint8_t> unit) {
    const ByteKit::Bytes rbsp = rbspOf(unit, 1, mostParameterSetBytes);
    BitReader r(rbsp);
    SequenceParameters sps;
    const std::uint32_t profile = r.bits(8);
    r.skip(16); // constraint flags, level
    sps.id = r.ue();
    if (sps.id > 31) return std::nullopt;
    if (highProfile(profile)) {
        sps.chromaFormat = r.ue();
        if (sps.chromaFormat > 3) return std::nullopt;
        if (sps.chromaFormat == 3) sps.separateColourPlanes = r.flag();
        sps.bitDepthLuma = r.ue() + 8;
        const std::uint32_t bitDepthChroma = r.ue() + 8;
        if (sps.bitDepthLuma > 14 || bitDepthChroma > 14) return std::nullopt;
        r.skip(1); // qpprime_y_zero_transform_bypass_flag
        if (r.flag()) {
            // The first six lists are 4x4 with 16 entries, the others 8x8 with 64. Chroma format 3
            // has six 8x8 lists instead of two.
            for (int list = 0; list < (sps.chromaFormat != 3 ? 8 : 12); ++list)
                if (r.flag() && !skipScalingList(r, list < 6 ? 16 : 64)) return std::nullopt;
        }
    }
    // Stored less 4, so a coded 0 means that frame_num takes four bits in each slice header.
    sps.log2MaxFrameNum = r.ue() + 4;
    sps.pictureOrderCountType = r.ue();
    if (sps.log2MaxFrameNum > 16 || sps.pictureOrderCountType > 2) return std::nullopt;
    if (sps.pictureOrderCountType == 0) {
        sps.log2MaxPictureOrderCountLsb = r.ue() + 4;
        if (sps.log2MaxPictureOrderCountLsb > 16) return std::nullopt;
    } else if (sps.pictureOrderCountType == 1) {
        sps.deltaPictureOrderAlwaysZero = r.flag();
        r.se(); // offset_for_non_ref_pic
        r.se(); // offset_for_top_to_bottom_field
        const std::uint32_t cycle = r.ue();
        if (cycle > 255) return std::nullopt;
        for (std::uint32_t k = 0; k < cycle; ++k) r.se();
    }
    r.ue();     // max_num_ref_frames
    r.skip(1);  // gaps_in_frame_num_value_allowed_flag
    sps.widthInMacroblocks = r.ue() + 1;
    sps.heightInMapUnits = r.ue() + 1;
    sps.frameMacroblocksOnly = r.flag();
    if (r.failed()) return std::nullopt;
    return sps;
}

// Stops before the optional 8x8 transform and scaling fields, which do not change a slice header's
// layout.
std::optional<PictureParameters> pictureParameters(std::span<const std::uint8_t> unit) {
    const ByteKit::Bytes rbsp = rbspOf(unit, 1, mostParameterSetBytes);
    BitReader r(rbsp);
    PictureParameters pps;
    pps.id = r.ue();
    pps.sequenceID = r.ue();
    if (pps.id > 255 || pps.sequenceID > 31) return std::nullopt;
    pps.arithmeticCoding = r.flag();
    pps.bottomFieldPictureOrderPresent = r.flag();
    // More than one slice group is refused, because the group map that would follow is not read.
    if (r.ue() != 0) return std::nullopt; // slice groups
    pps.defaultReferencesL0 = r.ue() + 1;
    pps.defaultReferencesL1 = r.ue() + 1;
    pps.weightedPrediction = r.flag();
    pps.weightedBipredictionIDC = r.bits(2);
    pps.initialQPMinus26 = r.se();
    r.se(); // pic_init_qs_minus26
    r.se(); // chroma_qp_index_offset
    pps.deblockingControlPresent = r.flag();
    r.skip(1); // constrained_intra_pred_flag
    pps.redundantPictureCountPresent = r.flag();
    if (r.failed() || pps.defaultReferencesL0 > 32 || pps.defaultReferencesL1 > 32 || pps.weightedBipredictionIDC > 2)
        return std::nullopt;
    return pps;
}

// Walks the slice header with the field widths and conditions its parameter sets dictate. A header
// written for other sets tends to give a value out of range, an unknown id or wrong alignment
// bits, and any of these makes the answer false.
bool sliceHeaderFits(std::span<const std::uint8_t> unit, const ParameterSets& sets) {
    if (unit.empty()) return false;
    const std::uint32_t referenceIDC = unit[0] >> 5 & 3;
    const bool idr = (unit[0] & 0x1F) == 5;
    const ByteKit::Bytes rbsp = rbspOf(unit, 1, mostSliceHeaderBytes);
    BitReader r(rbsp);
    r.ue(); // first_mb_in_slice
    const std::uint32_t sliceTypeCode = r.ue();
    if (sliceTypeCode > 9) return false;
    const auto type = static_cast<SliceType>(sliceTypeCode % 5);
    if (idr && type != i && type != si) return false;
    const auto pps = sets.pictures.find(r.ue());
    if (r.failed() || pps == sets.pictures.end()) return false;
    const auto sps = sets.sequences.find(pps->second.sequenceID);
    if (sps == sets.sequences.end()) return false;
    const PictureParameters& picture = pps->second;
    const SequenceParameters& sequence = sps->second;

    if (sequence.separateColourPlanes) r.skip(2);
    // The width comes from the sequence set, so a set with another log2MaxFrameNum would misplace
    // everything after this field.
    const std::uint32_t frameNum = r.bits(static_cast<int>(sequence.log2MaxFrameNum));
    if (idr && frameNum != 0) return false;
    bool field = false;
    if (!sequence.frameMacroblocksOnly) {
        field = r.flag();
        if (field) r.skip(1); // bottom_field_flag
    }
    if (idr && r.ue() > 65535) return false; // idr_pic_id
    if (sequence.pictureOrderCountType == 0) {
        r.skip(sequence.log2MaxPictureOrderCountLsb);
        // The bottom field's delta is coded for whole frames only; a single field has no second
        // one.
        if (picture.bottomFieldPictureOrderPresent && !field) r.se();
    } else if (sequence.pictureOrderCountType == 1 && !sequence.deltaPictureOrderAlwaysZero) {
        r.se();
        if (picture.bottomFieldPictureOrderPresent && !field) r.se();
    }
    if (picture.redundantPictureCountPresent && r.ue() > 127) return false;
    if (type == b) r.skip(1); // direct_spatial_mv_pred_flag
    // The picture set's counts apply unless the slice overrides them. They decide how many weight
    // entries are read below.
    std::uint32_t referencesL0 = picture.defaultReferencesL0, referencesL1 = picture.defaultReferencesL1;
    if (type == p || type == sp || type == b) {
        if (r.flag()) {
            referencesL0 = r.ue() + 1;
            if (type == b) referencesL1 = r.ue() + 1;
            if (referencesL0 > 32 || referencesL1 > 32) return false;
        }
    }
    if (type != i && type != si && !skipReferenceListModification(r)) return false;
    if (type == b && !skipReferenceListModification(r)) return false;

    // Separately coded colour planes are each treated as monochrome, so no chroma weights are
    // present.
    const bool chroma = !sequence.separateColourPlanes && sequence.chromaFormat != 0;
    // A bipredictive IDC of 2 derives the weights from picture distances and sends no table, so
    // only 1 counts here.
    if ((picture.weightedPrediction && (type == p || type == sp)) || (picture.weightedBipredictionIDC == 1 && type == b)) {
        if (r.ue() > 7) return false; // luma_log2_weight_denom
        if (chroma && r.ue() > 7) return false;
        if (!skipWeights(r, referencesL0, chroma)) return false;
        if (type == b && !skipWeights(r, referencesL1, chroma)) return false;
    }
    // Marking commands are present only in pictures kept for reference, which a nonzero
    // nal_ref_idc tells.
    if (referenceIDC != 0 && !skipReferenceMarking(r, idr)) return false;
    if (picture.arithmeticCoding && type != i && type != si && r.ue() > 2) return false; // cabac_init_idc
    const std::int32_t qp = 26 + picture.initialQPMinus26 + r.se();
    // The lower limit falls by 6 for each bit above 8: the range is 0 to 51 at 8 bits and -12 to
    // 51 at 10 bits.
    if (qp < -6 * static_cast<std::int32_t>(sequence.bitDepthLuma - 8) || qp > 51) return false;
    if (type == sp || type == si) {
        if (type == sp) r.skip(1); // sp_for_switch_flag
        r.se();                    // slice_qs_delta
    }
    if (picture.deblockingControlPresent) {
        const std::uint32_t disable = r.ue();
        if (disable > 2) return false;
        // A value of 1 turns the deblocking filter off, and the two offsets are then absent.
        if (disable != 1) {
            for (int k = 0; k < 2; ++k)
                if (const std::int32_t offset = r.se(); offset < -6 || offset > 6) return false;
        }
    }
    if (r.failed()) return false;
    if (!picture.arithmeticCoding) return true;
    // Arithmetic-coded slice data starts on a byte boundary after padding with ones. A header
    // ending three bits into a byte needs five 1 bits, so a zero here shows that the layout did
    // not match.
    while (!r.byteAligned())
        if (!r.flag()) return false; // cabac_alignment_one_bit
    return !r.failed();
}

} // namespace MediaKit::H264
