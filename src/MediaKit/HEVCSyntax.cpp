// HEVC parameter sets and slice segment headers, read as far as a slice header's layout depends on them.
#include "MediaKit/HEVCSyntax.h"

#include "MediaKit/BitReader.h"

#include <algorithm>
#include <cstdlib>

namespace MediaKit::HEVC {
namespace {

// Passed to rbspOf as the size bound when a parameter set is unpacked.
constexpr std::size_t mostParameterSetBytes = 4096;
constexpr std::size_t mostSliceHeaderBytes = 4096;
// Bounds each step between picture order counts to 32768, so the signed 32-bit running sums in
// referenceSet stay far from overflow: sixteen steps reach 524288 at most.
constexpr std::uint32_t largestPictureOrderDelta = 1 << 15;

// The values equal the coded slice_type, so a number read from the header is compared with them
// directly.
enum SliceType { b = 0, p = 1, i = 2 };

// The fewest bits that can tell `value` different items apart: 1 gives 0, 4 gives 2 and 5 gives 3.
// The shift is done in 64 bits so that the loop also ends for values above 2^31.
int ceilLog2(std::uint32_t value) {
    int bits = 0;
    while ((std::uint64_t{1} << bits) < value) ++bits;
    return bits;
}

bool within(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

// Nothing here is kept, but the length varies, so the presence flags must be read to find where
// the next field starts. `subLayers` counts the layers below the highest one.
void skipProfileTierLevel(BitReader& r, std::uint32_t subLayers) {
    r.skip(96); // general profile, tier and level
    std::vector<std::pair<bool, bool>> present(subLayers);
    for (auto& [profile, level] : present) {
        profile = r.flag();
        level = r.flag();
    }
    // With any sub-layers, the flag pairs are padded to eight slots: two sub-layers use 4 bits of
    // flags and 12 of padding, 16 in total.
    if (subLayers > 0) r.skip(2 * (8 - subLayers));
    // The sub-layer data follows only after all flag pairs, which is why they were collected
    // first.
    for (const auto& [profile, level] : present) {
        if (profile) r.skip(88);
        if (level) r.skip(8);
    }
}

// Walks the lists for the four transform sizes. The largest size codes only matrices 0 and 3,
// hence the step of 3. Returns false on a value out of range or when the reader ran out.
bool skipScalingListData(BitReader& r) {
    for (int size = 0; size < 4; ++size)
        for (int matrix = 0; matrix < 6; matrix += size == 3 ? 3 : 1) {
            if (!r.flag()) {
                // A list without its own coefficients names an earlier one by distance, which
                // cannot reach before the first. Matrix 3 of the largest size is the second list
                // coded there, so its distance is 0 or 1.
                if (r.ue() > static_cast<std::uint32_t>(matrix / (size == 3 ? 3 : 1))) return false;
                continue;
            }
            // Gives 16 coefficients for the smallest size and 64 for the others, whose larger
            // matrices are upsampled from an 8x8 list.
            const int coefficients = std::min(64, 1 << (4 + (size << 1)));
            // Only the two largest sizes carry a separate DC value, and it comes before the
            // coefficient deltas.
            if (size > 1 && !within(r.se(), -7, 247)) return false;
            for (int k = 0; k < coefficients; ++k)
                if (!within(r.se(), -128, 127)) return false;
        }
    return !r.failed();
}

// A short-term reference picture set that may be predicted from the `sets` before it: the next one of a
// sequence parameter set, or a slice header's own.
std::optional<ReferenceSet> referenceSet(BitReader& r, const std::vector<ReferenceSet>& sets, bool inSliceHeader) {
    ReferenceSet set;
    // The new set's position is the number of sets before it, so the first one has nothing to be
    // predicted from and carries no prediction flag.
    const std::size_t index = sets.size();
    if (index != 0 && r.flag()) {
        // Inside a sequence parameter set the source is the set just before. A slice header may
        // reach further back: with 3 known sets, a coded 1 makes deltaIndex 2 and selects sets[1].
        const std::uint32_t deltaIndex = inSliceHeader ? r.ue() + 1 : 1;
        if (deltaIndex > index) return std::nullopt;
        const bool negativeSign = r.flag();
        const std::uint32_t magnitude = r.ue() + 1;
        if (magnitude > largestPictureOrderDelta) return std::nullopt;
        const std::int32_t deltaRps = negativeSign ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
        const ReferenceSet& from = sets[index - deltaIndex];
        const std::size_t count = from.negative.size() + from.positive.size();
        // Flags are indexed by the source's negative entries, then its positive ones. The extra
        // last entry stands for the picture the source set belonged to, whose distance is deltaRps
        // itself.
        std::vector<bool> used(count + 1), useDelta(count + 1);
        for (std::size_t j = 0; j <= count; ++j) {
            used[j] = r.flag();
            // The second flag is coded only when the first is 0; a picture used by the current one
            // is kept by implication. The short circuit therefore decides how many bits are
            // consumed.
            useDelta[j] = used[j] || r.flag();
        }
        const std::size_t negatives = from.negative.size();
        const auto take = [&](std::vector<std::int32_t>& into, std::int32_t poc, std::size_t j) {
            into.push_back(poc);
            set.usedByCurrent += used[j];
        };
        // The next three steps visit candidates from nearest to farthest, so `negative` stays
        // nearest first without sorting. With source negatives {-1, -3}, positive {2}, deltaRps -4
        // and all kept, they yield -2, then -4, then -5 and -7. A candidate that lands on 0 goes
        // into neither list, as it would be the current picture.
        for (std::size_t j = from.positive.size(); j-- > 0;)
            if (const std::int32_t poc = from.positive[j] + deltaRps; poc < 0 && useDelta[negatives + j]) take(set.negative, poc, negatives + j);
        if (deltaRps < 0 && useDelta[count]) take(set.negative, deltaRps, count);
        for (std::size_t j = 0; j < negatives; ++j)
            if (const std::int32_t poc = from.negative[j] + deltaRps; poc < 0 && useDelta[j]) take(set.negative, poc, j);
        // The same walk mirrored for positive distances: the source above with deltaRps 4 yields 1
        // and 3, then 4, then 6.
        for (std::size_t j = negatives; j-- > 0;)
            if (const std::int32_t poc = from.negative[j] + deltaRps; poc > 0 && useDelta[j]) take(set.positive, poc, j);
        if (deltaRps > 0 && useDelta[count]) take(set.positive, deltaRps, count);
        for (std::size_t j = 0; j < from.positive.size(); ++j)
            if (const std::int32_t poc = from.positive[j] + deltaRps; poc > 0 && useDelta[negatives + j]) take(set.positive, poc, negatives + j);
    } else {
        // An explicit set codes each distance as the gap from the previous entry, less one. Coded
        // negative gaps 0 and 1 become -1 and -3. The sum restarts at 0 for the positive side.
        const std::uint32_t negatives = r.ue(), positives = r.ue();
        if (negatives > 16 || positives > 16) return std::nullopt;
        std::int32_t poc = 0;
        for (std::uint32_t k = 0; k < negatives; ++k) {
            const std::uint32_t delta = r.ue() + 1;
            if (delta > largestPictureOrderDelta) return std::nullopt;
            set.negative.push_back(poc -= static_cast<std::int32_t>(delta));
            set.usedByCurrent += r.flag();
        }
        poc = 0;
        for (std::uint32_t k = 0; k < positives; ++k) {
            const std::uint32_t delta = r.ue() + 1;
            if (delta > largestPictureOrderDelta) return std::nullopt;
            set.positive.push_back(poc += static_cast<std::int32_t>(delta));
            set.usedByCurrent += r.flag();
        }
    }
    // The limit of 16 applies to both lists together. It is tested here because two explicit lists
    // can each pass their own limit, and because prediction can add one picture to its source's
    // count.
    if (r.failed() || set.negative.size() + set.positive.size() > 16) return std::nullopt;
    return set;
}

// Reads one reference list's weight table: all luma flags, then all chroma flags, then the values
// for each reference that has a flag set. With zero references it consumes nothing, which lets the
// caller pass an absent list 1.
bool skipWeights(BitReader& r, std::uint32_t references, bool chroma) {
    std::vector<bool> luma(references), chromaWeights(references);
    for (std::uint32_t k = 0; k < references; ++k) luma[k] = r.flag();
    if (chroma)
        for (std::uint32_t k = 0; k < references; ++k) chromaWeights[k] = r.flag();
    for (std::uint32_t k = 0; k < references; ++k) {
        // Weight delta first, then offset; the || keeps that order. The chroma pair below follows
        // it too, with a wider offset range.
        if (luma[k] && (!within(r.se(), -128, 127) || !within(r.se(), -128, 127))) return false;
        if (chromaWeights[k])
            for (int j = 0; j < 2; ++j)
                if (!within(r.se(), -128, 127) || !within(r.se(), -512, 511)) return false;
    }
    return !r.failed();
}

} // namespace

// The id is the top four bits of the first byte after the two-byte NAL header: 0x40 there gives id
// 4.
std::optional<std::uint32_t> videoParametersID(std::span<const std::uint8_t> unit) {
    if (unit.size() < 3) return std::nullopt;
    return unit[2] >> 4;
}

// Reads fields strictly in stream order, since one field read or skipped wrongly shifts everything
// after it. Values that slice headers don't need are still consumed. Range checks come before a
// value is used as a loop count or a skip length.
std::optional<SequenceParameters> sequenceParameters(std::span<const std::uint8_t> unit) {
    const ByteKit::Bytes rbsp = rbspOf(unit, 2, mostParameterSetBytes);
    BitReader r(rbsp);
    SequenceParameters sps;
    sps.videoID = r.bits(4);
    const std::uint32_t subLayers = r.bits(3);
    if (subLayers > 6) return std::nullopt;
    r.skip(1); // sps_temporal_id_nesting_flag
    skipProfileTierLevel(r, subLayers);
    sps.id = r.ue();
    sps.chromaFormat = r.ue();
    if (sps.id > 15 || sps.chromaFormat > 3) return std::nullopt;
    // The flag is coded only for 4:4:4; otherwise it keeps its default of false.
    if (sps.chromaFormat == 3) sps.separateColourPlanes = r.flag();
    sps.width = r.ue();
    sps.height = r.ue();
    // The crop offsets are read past and not subtracted, so width and height remain the coded
    // size.
    if (r.flag())
        for (int k = 0; k < 4; ++k) r.ue(); // conformance window
    sps.bitDepthLuma = r.ue() + 8;
    const std::uint32_t bitDepthChroma = r.ue() + 8;
    sps.log2MaxPictureOrderCountLsb = r.ue() + 4;
    if (sps.bitDepthLuma > 16 || bitDepthChroma > 16 || sps.log2MaxPictureOrderCountLsb > 16) return std::nullopt;
    const bool orderingForEveryLayer = r.flag();
    // When the flag is off, only the highest layer's three values are coded. For subLayers 2 that
    // is one round instead of three.
    for (std::uint32_t layer = orderingForEveryLayer ? 0 : subLayers; layer <= subLayers; ++layer)
        for (int k = 0; k < 3; ++k) r.ue();
    const std::uint32_t log2MinCodingBlock = r.ue() + 3;
    // The tree block size is coded as a difference from the smallest coding block: 3 plus 3 gives
    // 6, or 64 samples.
    sps.log2CodingTreeBlockSize = log2MinCodingBlock + r.ue();
    if (sps.log2CodingTreeBlockSize > 7) return std::nullopt;
    for (int k = 0; k < 4; ++k) r.ue(); // transform block sizes and depths
    // The second flag exists only when scaling lists are enabled, and the lists only when both are
    // set, so the short circuit matches the layout.
    if (r.flag() && r.flag() && !skipScalingListData(r)) return std::nullopt;
    r.skip(1); // amp_enabled_flag
    sps.sampleAdaptiveOffset = r.flag();
    if (r.flag()) { // pcm_enabled_flag
        // Two four-bit sample depths, then two block size values and a loop filter flag.
        r.skip(8);
        r.ue();
        r.ue();
        r.skip(1);
    }
    const std::uint32_t sets = r.ue();
    if (sets > 64) return std::nullopt;
    // Each set is stored before the next is read, because the next may be predicted from it. The
    // stored order also matters later, as slice headers pick a set by its index.
    for (std::uint32_t k = 0; k < sets; ++k) {
        const std::optional<ReferenceSet> set = referenceSet(r, sps.referenceSets, false);
        if (!set) return std::nullopt;
        sps.referenceSets.push_back(*set);
    }
    sps.longTermReferences = r.flag();
    if (sps.longTermReferences) {
        sps.longTermPicturesInSequence = r.ue();
        if (sps.longTermPicturesInSequence > 32) return std::nullopt;
        for (std::uint32_t k = 0; k < sps.longTermPicturesInSequence; ++k) {
            r.skip(sps.log2MaxPictureOrderCountLsb);
            r.skip(1); // used_by_curr_pic_lt_sps_flag
        }
    }
    sps.temporalMotionVectorPrediction = r.flag();
    // Reading ends here, as no later field changes a slice header's layout. A failure in the reads
    // above is caught by this one test.
    if (r.failed()) return std::nullopt;
    return sps;
}

// Besides the layout switches, this keeps the defaults a slice may override: reference counts,
// initial QP and deblocking state. The sequence parameter set it names is not looked up here, so
// the two may arrive in either order.
std::optional<PictureParameters> pictureParameters(std::span<const std::uint8_t> unit) {
    const ByteKit::Bytes rbsp = rbspOf(unit, 2, mostParameterSetBytes);
    BitReader r(rbsp);
    PictureParameters pps;
    pps.id = r.ue();
    pps.sequenceID = r.ue();
    if (pps.id > 63 || pps.sequenceID > 15) return std::nullopt;
    pps.dependentSliceSegments = r.flag();
    pps.outputFlagPresent = r.flag();
    pps.extraSliceHeaderBits = r.bits(3);
    r.skip(1); // sign_data_hiding_enabled_flag
    pps.cabacInitPresent = r.flag();
    pps.defaultReferencesL0 = r.ue() + 1;
    pps.defaultReferencesL1 = r.ue() + 1;
    pps.initialQPMinus26 = r.se();
    r.skip(1); // constrained_intra_pred_flag
    // Kept because a field in the range extension below is present only with transform skip.
    const bool transformSkip = r.flag();
    if (r.flag()) r.ue(); // cu_qp_delta_enabled_flag, diff_cu_qp_delta_depth
    if (!within(r.se(), -12, 12) || !within(r.se(), -12, 12)) return std::nullopt;
    pps.sliceChromaQPOffsetsPresent = r.flag();
    pps.weightedPrediction = r.flag();
    pps.weightedBiprediction = r.flag();
    r.skip(1); // transquant_bypass_enabled_flag
    pps.tiles = r.flag();
    pps.entropyCodingSync = r.flag();
    if (pps.tiles) {
        const std::uint32_t columns = r.ue() + 1, rows = r.ue() + 1;
        if (columns > 20 || rows > 22) return std::nullopt;
        // Non-uniform tiles code every column width and row height but the last of each: 3 columns
        // and 2 rows give 3 values. Adding 2 to k avoids an unsigned subtraction.
        if (!r.flag()) // uniform_spacing_flag
            for (std::uint32_t k = 0; k + 2 < columns + rows; ++k) r.ue();
        r.skip(1); // loop_filter_across_tiles_enabled_flag
    }
    pps.loopFilterAcrossSlices = r.flag();
    if (r.flag()) { // deblocking_filter_control_present_flag
        pps.deblockingOverride = r.flag();
        pps.deblockingDisabled = r.flag();
        // The two filter offsets are coded only while deblocking is on.
        if (!pps.deblockingDisabled && (!within(r.se(), -6, 6) || !within(r.se(), -6, 6))) return std::nullopt;
    }
    if (r.flag() && !skipScalingListData(r)) return std::nullopt;
    pps.listsModificationPresent = r.flag();
    r.ue(); // log2_parallel_merge_level_minus2
    pps.sliceHeaderExtension = r.flag();
    if (r.flag()) { // pps_extension_present_flag
        const bool range = r.flag();
        // Any of these extensions would put fields this reader does not know into the stream, so
        // the whole set is refused.
        if (r.bits(3) != 0) return std::nullopt; // multilayer, 3D, screen content
        r.skip(4);
        if (range) {
            if (transformSkip) r.ue();
            r.skip(1); // cross_component_prediction_enabled_flag
            // The last field a slice header depends on; what follows in the extension is left
            // unread.
            pps.chromaQPOffsetList = r.flag();
        }
    }
    if (r.failed() || pps.defaultReferencesL0 > 15 || pps.defaultReferencesL1 > 15) return std::nullopt;
    return pps;
}

// Replays the header's conditional layout with the parameter sets it refers to, and answers false
// at the first value out of range. Most reads serve only to keep the position right, so their
// order and conditions matter even where the result is dropped.
bool sliceHeaderFits(std::span<const std::uint8_t> unit, const ParameterSets& sets) {
    if (unit.size() < 2) return false;
    // The type sits above the lowest bit of the first byte: 0x26 gives 19, an IDR picture.
    const std::uint32_t nalType = unit[0] >> 1;
    const bool intraRandomAccess = nalType >= 16 && nalType <= 23;
    const ByteKit::Bytes rbsp = rbspOf(unit, 2, mostSliceHeaderBytes);
    BitReader r(rbsp);
    // Later segments of a picture are turned away, so the segment address and dependent-segment
    // fields never have to be parsed.
    if (!r.flag()) return false; // first_slice_segment_in_pic_flag
    if (intraRandomAccess) r.skip(1);
    // Everything after this id is laid out by the picture parameter set, and by the sequence
    // parameter set that one names, so both must be found before reading on.
    const auto pps = sets.pictures.find(r.ue());
    if (r.failed() || pps == sets.pictures.end()) return false;
    const auto sps = sets.sequences.find(pps->second.sequenceID);
    if (sps == sets.sequences.end()) return false;
    const PictureParameters& picture = pps->second;
    const SequenceParameters& sequence = sps->second;

    r.skip(picture.extraSliceHeaderBits);
    const std::uint32_t type = r.ue();
    // Random access pictures refer to no others, so only intra slices are accepted for them.
    if (type > 2 || (intraRandomAccess && type != i)) return false;
    if (picture.outputFlagPresent) r.skip(1);
    if (sequence.separateColourPlanes) r.skip(2);
    int referencesInUse = 0;
    bool temporalMotionVectors = false;
    // IDR pictures carry neither order count bits nor reference sets.
    if (nalType != 19 && nalType != 20) { // not IDR
        r.skip(sequence.log2MaxPictureOrderCountLsb);
        const std::vector<ReferenceSet>& known = sequence.referenceSets;
        std::optional<ReferenceSet> set;
        // A 0 means the slice codes its own set, possibly predicted from the known ones. A 1
        // selects a known set, and when there are none `set` stays empty and the header is
        // rejected.
        if (!r.flag()) {
            set = referenceSet(r, known, true);
        } else if (!known.empty()) {
            // A single set needs no index bits. Five sets take 3 bits, so indices 5 to 7 can be
            // read but match no set.
            const std::uint32_t index = known.size() > 1 ? r.bits(ceilLog2(static_cast<std::uint32_t>(known.size()))) : 0;
            if (index < known.size()) set = known[index];
        }
        if (!set) return false;
        referencesInUse = set->usedByCurrent;
        if (sequence.longTermReferences) {
            const std::uint32_t fromSequence = sequence.longTermPicturesInSequence > 0 ? r.ue() : 0;
            const std::uint32_t ownPictures = r.ue();
            if (fromSequence > sequence.longTermPicturesInSequence || ownPictures > 32) return false;
            for (std::uint32_t k = 0; k < fromSequence + ownPictures; ++k) {
                if (k < fromSequence) {
                    // The index is as wide as the number of candidates requires, and is absent
                    // when there is just one.
                    if (sequence.longTermPicturesInSequence > 1) r.skip(ceilLog2(sequence.longTermPicturesInSequence));
                } else {
                    r.skip(sequence.log2MaxPictureOrderCountLsb);
                    referencesInUse += r.flag();
                }
                if (r.flag()) r.ue(); // delta_poc_msb_cycle_lt
            }
        }
        if (sequence.temporalMotionVectorPrediction) temporalMotionVectors = r.flag();
    }
    // Separately coded colour planes are each laid out like a monochrome picture, so they have no
    // chroma fields.
    const bool chroma = !sequence.separateColourPlanes && sequence.chromaFormat != 0;
    bool sao = false;
    if (sequence.sampleAdaptiveOffset) {
        sao = r.flag();
        // The flag is read on the left of || so that its bit is consumed even when luma already
        // set `sao`.
        if (chroma) sao = r.flag() || sao;
    }
    if (type == p || type == b) {
        if (referencesInUse == 0) return false;
        std::uint32_t referencesL0 = picture.defaultReferencesL0, referencesL1 = picture.defaultReferencesL1;
        if (r.flag()) {
            referencesL0 = r.ue() + 1;
            if (type == b) referencesL1 = r.ue() + 1;
            if (referencesL0 > 15 || referencesL1 > 15) return false;
        }
        // A P slice has no second list; zero makes the second skipWeights call below read nothing.
        if (type != b) referencesL1 = 0;
        if (picture.listsModificationPresent && referencesInUse > 1) {
            // Each list entry is an index among the pictures in use: 3 pictures take 2 bits per
            // entry.
            const int entryBits = ceilLog2(static_cast<std::uint32_t>(referencesInUse));
            if (r.flag()) r.skip(static_cast<std::uint64_t>(entryBits) * referencesL0);
            if (type == b && r.flag()) r.skip(static_cast<std::uint64_t>(entryBits) * referencesL1);
        }
        if (type == b) r.skip(1); // mvd_l1_zero_flag
        if (picture.cabacInitPresent) r.skip(1);
        if (temporalMotionVectors) {
            // P slices have only list 0, so the choice is coded for B slices alone.
            const bool fromL0 = type == b ? r.flag() : true;
            const std::uint32_t list = fromL0 ? referencesL0 : referencesL1;
            // The index is coded only when the list has more than one entry, and must fall inside
            // it.
            if (list > 1 && r.ue() >= list) return false; // collocated_ref_idx
        }
        if ((picture.weightedPrediction && type == p) || (picture.weightedBiprediction && type == b)) {
            const std::uint32_t lumaDenominator = r.ue();
            if (lumaDenominator > 7) return false;
            // The chroma denominator is coded as a difference from luma, so the range applies to
            // the sum.
            if (chroma && !within(static_cast<std::int32_t>(lumaDenominator) + r.se(), 0, 7)) return false;
            if (!skipWeights(r, referencesL0, chroma) || !skipWeights(r, referencesL1, chroma)) return false;
        }
        if (r.ue() > 4) return false; // five_minus_max_num_merge_cand
    }
    const std::int32_t qp = 26 + picture.initialQPMinus26 + r.se();
    // Higher bit depths extend the range downwards by 6 per extra bit: at 10 bits it runs from -12
    // to 51.
    if (!within(qp, -6 * static_cast<std::int32_t>(sequence.bitDepthLuma - 8), 51)) return false;
    if (picture.sliceChromaQPOffsetsPresent && (!within(r.se(), -12, 12) || !within(r.se(), -12, 12))) return false;
    if (picture.chromaQPOffsetList) r.skip(1);
    // The picture's setting holds unless the slice overrides it, and the result decides whether
    // the loop filter flag below is present.
    bool deblockingDisabled = picture.deblockingDisabled;
    if (picture.deblockingOverride && r.flag()) {
        deblockingDisabled = r.flag();
        if (!deblockingDisabled && (!within(r.se(), -6, 6) || !within(r.se(), -6, 6))) return false;
    }
    // The flag is coded only if some in-loop filter is active in this slice.
    if (picture.loopFilterAcrossSlices && (sao || !deblockingDisabled)) r.skip(1);
    if (picture.tiles || picture.entropyCodingSync) {
        const std::uint32_t entryPoints = r.ue();
        if (entryPoints > 4400) return false;
        if (entryPoints > 0) {
            // The offsets share one width, given once before them, so they can be skipped in a
            // single step.
            const std::uint32_t offsetBits = r.ue() + 1;
            if (offsetBits > 32) return false;
            r.skip(std::uint64_t{offsetBits} * entryPoints);
        }
    }
    if (picture.sliceHeaderExtension) {
        const std::uint32_t length = r.ue();
        if (length > 256) return false;
        r.skip(8 * std::uint64_t{length});
    }
    // The header must close with a 1 bit and then zeros up to the byte boundary: after 3 bits of a
    // byte, that is a 1 and four zeros. A header misread with unsuitable parameter sets would have
    // to meet this pattern by chance.
    if (!r.flag()) return false; // alignment_bit_equal_to_one
    while (!r.byteAligned())
        if (r.flag()) return false;
    return !r.failed();
}

} // namespace MediaKit::HEVC
