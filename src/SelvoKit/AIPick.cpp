/*
 * Converts picks to and from JSON strictly, reporting a wrong shape through nlohmann's own
 * exception types.
 */
#include "SelvoKit/AIPick.h"

#include <nlohmann/json.hpp>

namespace SelvoKit {
namespace {

// A missing member throws out_of_range from at(), a member of another type the type_error below.
std::string requiredText(const nlohmann::json& json, const char* member) {
    const auto& value = json.at(member);
    if (!value.is_string()) throw nlohmann::json::type_error::create(302, std::string("AI pick: ") + member + " is not text", &json);
    return value.get<std::string>();
}

} // namespace

void to_json(nlohmann::json& json, const AIPick& pick) { json = {{"id", pick.id}, {"reason", pick.reason}}; }

void from_json(const nlohmann::json& json, AIPick& pick) {
    if (!json.is_object()) throw nlohmann::json::type_error::create(302, "AI pick: not an object", &json);
    // Both texts are read before the assignment, so a throw leaves pick as it was.
    pick = AIPick{requiredText(json, "id"), requiredText(json, "reason")};
}

} // namespace SelvoKit
