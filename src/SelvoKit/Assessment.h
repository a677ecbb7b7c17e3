#pragma once

#include "SelvoKit/Hashing.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace SelvoKit {

// The on-device checks' result for one photo.
struct Assessment {
    double sharpness = 0;                   // 0 or more, larger is sharper
    std::int64_t faces = 0;                 // faces at least 4 % of the image width wide
    std::int64_t eyesClosed = 0;            // those of them with both eyes closed
    std::optional<double> faceQuality;      // best face capture quality, 0 to 1

    bool operator==(const Assessment&) const = default;
};

// Shot id → result of its checks.
using AssessmentMap = std::unordered_map<std::string, Assessment>;

// JSON: {"sharpness": number, "faces": integer, "eyesClosed": integer, "faceQuality": number}, "faceQuality"
// only when present (null reads as absent). Numbers that are not finite are written as 0 (sharpness) or left out (face quality), so
// the file always stays readable. Reading needs the first three, takes integers only (no 2.5, nothing out of
// range, no negative counts) and throws on anything else.
void to_json(nlohmann::json& json, const Assessment& assessment);
void from_json(const nlohmann::json& json, Assessment& assessment);

} // namespace SelvoKit

template <>
struct std::hash<SelvoKit::Assessment> {
    std::size_t operator()(const SelvoKit::Assessment& assessment) const noexcept {
        std::size_t seed = 0;
        SelvoKit::hashCombine(seed, assessment.sharpness);
        SelvoKit::hashCombine(seed, assessment.faces);
        SelvoKit::hashCombine(seed, assessment.eyesClosed);
        SelvoKit::hashCombine(seed, assessment.faceQuality);
        return seed;
    }
};
