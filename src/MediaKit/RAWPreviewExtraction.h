#pragma once

#include "ByteKit/Bytes.h"

#include <cstdint>
#include <optional>
#include <span>

// Pulls one usable picture out of a RAW file as a standalone JPEG file, and tells whether a file opens at all.
namespace MediaKit::RAWPreview {

struct Found {
    ByteKit::Bytes jpeg;      // a standalone JPEG file
    int width = 0;            // of the chosen picture
    int height = 0;
    bool incomplete = false;  // the picture was cut off and had its end closed
    bool keptDetails = false; // the RAW file's capture details were copied into `jpeg`
    bool operator==(const Found&) const = default;
};

enum class Diagnosis { opens, damaged };

// The largest embedded picture that decodes, a cut-off one closed first. Throws MediaError::unsupported when
// there is none.
Found extract(std::span<const std::uint8_t> data, bool keepDetails);

// `jpeg` with the RAW file's capture details (camera, exposure, dates, lens, location, orientation) written
// into its Exif metadata and its pixel-size tags set to its own size; its picture data is not re-encoded.
// Nothing when the RAW file has no such details or the JPEG cannot take them.
std::optional<ByteKit::Bytes> copyingDetails(std::span<const std::uint8_t> raw, std::span<const std::uint8_t> jpeg);

// `opens` when the file decodes as a JPEG, PNG, HEIF, RAW or TIFF picture.
Diagnosis diagnose(std::span<const std::uint8_t> data);

} // namespace MediaKit::RAWPreview
