#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace MediaKit::HEVC {

// A short-term reference picture set: the picture order count differences of the pictures it keeps.
struct ReferenceSet {
    std::vector<std::int32_t> negative; // nearest first
    std::vector<std::int32_t> positive;
    int usedByCurrent = 0;

    bool operator==(const ReferenceSet&) const = default;
};

// The fields of a sequence parameter set that the slice headers of its pictures depend on.
struct SequenceParameters {
    std::uint32_t id = 0;
    std::uint32_t videoID = 0;
    std::uint32_t chromaFormat = 1;
    bool separateColourPlanes = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitDepthLuma = 8;
    std::uint32_t log2MaxPictureOrderCountLsb = 4;
    std::uint32_t log2CodingTreeBlockSize = 4;
    bool sampleAdaptiveOffset = false;
    std::vector<ReferenceSet> referenceSets;
    bool longTermReferences = false;
    std::uint32_t longTermPicturesInSequence = 0;
    bool temporalMotionVectorPrediction = false;

    bool operator==(const SequenceParameters&) const = default;
};

// The fields of a picture parameter set that slice headers depend on.
struct PictureParameters {
    std::uint32_t id = 0;
    std::uint32_t sequenceID = 0;
    bool dependentSliceSegments = false;
    bool outputFlagPresent = false;
    std::uint32_t extraSliceHeaderBits = 0;
    bool cabacInitPresent = false;
    std::uint32_t defaultReferencesL0 = 1;
    std::uint32_t defaultReferencesL1 = 1;
    std::int32_t initialQPMinus26 = 0;
    bool sliceChromaQPOffsetsPresent = false;
    bool weightedPrediction = false;
    bool weightedBiprediction = false;
    bool tiles = false;
    bool entropyCodingSync = false;
    bool loopFilterAcrossSlices = false;
    bool deblockingOverride = false;
    bool deblockingDisabled = false;
    bool listsModificationPresent = false;
    bool sliceHeaderExtension = false;
    bool chromaQPOffsetList = false;

    bool operator==(const PictureParameters&) const = default;
};

struct ParameterSets {
    std::vector<std::uint32_t> videoIDs;
    std::map<std::uint32_t, SequenceParameters> sequences;
    std::map<std::uint32_t, PictureParameters> pictures;
};

// The video parameter set's id, or the parameter set in a NAL unit (its two header bytes first); nothing when
// it does not read whole. Multi-layer, 3D and screen content extensions are not handled.
std::optional<std::uint32_t> videoParametersID(std::span<const std::uint8_t> unit);
std::optional<SequenceParameters> sequenceParameters(std::span<const std::uint8_t> unit);
std::optional<PictureParameters> pictureParameters(std::span<const std::uint8_t> unit);

// Whether the header of the first slice segment of a picture in a NAL unit (its header first) reads whole and
// within its ranges with the given parameter sets, up to its closing alignment.
bool sliceHeaderFits(std::span<const std::uint8_t> unit, const ParameterSets& sets);

} // namespace MediaKit::HEVC
