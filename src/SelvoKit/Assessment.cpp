/*
 * Converts one photo's check results to and from JSON, forgiving when writing and strict when
 * reading. Reading passes each member through one of two decode helpers, which throw the JSON
 * library's own type_error, so a caller that catches that library's exceptions handles a bad value
 * just like malformed text.
 */
#include "SelvoKit/Assessment.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace SelvoKit {
namespace {

[[noreturn]] void reject(const nlohmann::json& json, const std::string& why) {
    throw nlohmann::json::type_error::create(302, "assessment: " + why, &json);
}

std::int64_t decodeCount(const nlohmann::json& json, const char* member) {
    const auto& value = json.at(member);
    // get<> would truncate 2.5 and wrap values beyond the signed range.
    if (!value.is_number_integer()) reject(json, std::string(member) + " is not an integer");
    // This test has to come before the signed read below, where 2^63 would wrap to a negative
    // number; 2^63 - 1 still passes.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX)
        reject(json, std::string(member) + " is out of range");
    const auto count = value.get<std::int64_t>();
    if (count < 0) reject(json, std::string(member) + " is negative");
    return count;
}

double decodeNumber(const nlohmann::json& json, const char* member, double lowest, double highest) {
    const auto& value = json.at(member);
    if (!value.is_number()) reject(json, std::string(member) + " is not a number");
    const auto number = value.get<double>();
    // Written as a negated "inside the range" so that NaN, for which both comparisons are false,
    // is rejected as well.
    if (!(number >= lowest && number <= highest)) reject(json, std::string(member) + " is out of range");
    return number;
}

} // namespace

void to_json(nlohmann::json& json, const Assessment& assessment) {
    // JSON has no NaN or infinity: such a value would make the whole file unreadable.
    const bool sharpnessValid = std::isfinite(assessment.sharpness) && assessment.sharpness >= 0;
    json = {{"sharpness", sharpnessValid ? assessment.sharpness : 0.0},
            {"faces", assessment.faces},
            {"eyesClosed", assessment.eyesClosed}};
    // Clamped to the range from_json accepts: 1.2 is written as 1 and reads back, while 1.2 itself
    // would be refused.
    if (assessment.faceQuality && std::isfinite(*assessment.faceQuality))
        json["faceQuality"] = std::clamp(*assessment.faceQuality, 0.0, 1.0);
}

void from_json(const nlohmann::json& json, Assessment& assessment) {
    if (!json.is_object()) reject(json, "not an object");
    // Decoded into a local first, so a throw halfway leaves the caller's object as it was.
    Assessment decoded;
    decoded.sharpness = decodeNumber(json, "sharpness", 0, DBL_MAX);
    decoded.faces = decodeCount(json, "faces");
    decoded.eyesClosed = decodeCount(json, "eyesClosed");
    if (json.contains("faceQuality") && !json.at("faceQuality").is_null())
        decoded.faceQuality = decodeNumber(json, "faceQuality", 0, 1);
    assessment = decoded;
}

} // namespace SelvoKit
