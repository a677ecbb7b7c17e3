#pragma once

#include "MediaKit/FourCC.h"
#include "MediaKit/H264Syntax.h"
#include "MediaKit/HEVCSyntax.h"
#include "MediaKit/NALUnits.h"

#include <cstdint>
#include <optional>
#include <span>

namespace MediaKit {

// The parameter sets that an H.264 or HEVC sample entry's configuration record hands the decoder, against which
// the units of a stream are read as that decoder would read them.
class DecoderConfiguration {
public:
    // Nothing when the entry holds no configuration record or a parameter set in it does not read whole.
    static std::optional<DecoderConfiguration> fromSampleEntry(std::span<const std::uint8_t> sampleEntry, FourCC codec);

    // Whether a NAL unit (its header first) agrees with the configuration: a parameter set agrees when the
    // configuration holds one of its id that reads the same, the first slice of a picture when its header reads
    // whole with the configuration's parameter sets; other units agree.
    bool agrees(std::span<const std::uint8_t> unit) const;

private:
    explicit DecoderConfiguration(NALFormat::Codec codec) : codec(codec) {}
    bool add(std::span<const std::uint8_t> parameterSet);

    NALFormat::Codec codec;
    H264::ParameterSets h264;
    HEVC::ParameterSets hevc;
};

} // namespace MediaKit
