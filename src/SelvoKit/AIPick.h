#pragma once

#include "SelvoKit/Hashing.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace SelvoKit {

// One photo an AI service chose: the label it was sent under ("P1", "P2", …) and the service's reason,
// trimmed of white space; empty when it gave none.
struct AIPick {
    std::string id;
    std::string reason;

    bool operator==(const AIPick&) const = default;
};

// JSON: {"id": text, "reason": text}; reading needs both as strings and throws on anything else.
void to_json(nlohmann::json& json, const AIPick& pick);
void from_json(const nlohmann::json& json, AIPick& pick);

} // namespace SelvoKit

template <>
struct std::hash<SelvoKit::AIPick> {
    std::size_t operator()(const SelvoKit::AIPick& pick) const noexcept {
        std::size_t seed = 0;
        SelvoKit::hashCombine(seed, pick.id);
        SelvoKit::hashCombine(seed, pick.reason);
        return seed;
    }
};
