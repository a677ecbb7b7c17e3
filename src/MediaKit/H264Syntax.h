#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace MediaKit::H264 {

// The fields of a sequence parameter set that the slice headers of its pictures depend on.
struct SequenceParameters {
    std::uint32_t id = 0;
    std::uint32_t chromaFormat = 1;
    bool separateColourPlanes = false;
    std::uint32_t bitDepthLuma = 8;
    std::uint32_t log2MaxFrameNum = 4;
    std::uint32_t pictureOrderCountType = 0;
    std::uint32_t log2MaxPictureOrderCountLsb = 4;
    bool deltaPictureOrderAlwaysZero = false;
    bool frameMacroblocksOnly = true;
    std::uint32_t widthInMacroblocks = 0;
    std::uint32_t heightInMapUnits = 0;

    bool operator==(const SequenceParameters&) const = default;
};

// The fields of a picture parameter set that slice headers depend on.
struct PictureParameters {
    std::uint32_t id = 0;
    std::uint32_t sequenceID = 0;
    bool arithmeticCoding = false; // CABAC
    bool bottomFieldPictureOrderPresent = false;
    std::uint32_t defaultReferencesL0 = 1;
    std::uint32_t defaultReferencesL1 = 1;
    bool weightedPrediction = false;
    std::uint32_t weightedBipredictionIDC = 0;
    std::int32_t initialQPMinus26 = 0;
    bool deblockingControlPresent = false;
    bool redundantPictureCountPresent = false;

    bool operator==(const PictureParameters&) const = default;
};

struct ParameterSets {
    std::map<std::uint32_t, SequenceParameters> sequences;
    std::map<std::uint32_t, PictureParameters> pictures;
};

// The parameter set in a NAL unit (its header byte first); nothing when it does not read whole. Pictures made
// of several slice groups are not handled.
std::optional<SequenceParameters> sequenceParameters(std::span<const std::uint8_t> unit);
std::optional<PictureParameters> pictureParameters(std::span<const std::uint8_t> unit);

// Whether the header of the slice in a NAL unit (its header byte first) reads whole and within its ranges with
// the given parameter sets, up to the alignment before arithmetic-coded slice data.
bool sliceHeaderFits(std::span<const std::uint8_t> unit, const ParameterSets& sets);

} // namespace MediaKit::H264
