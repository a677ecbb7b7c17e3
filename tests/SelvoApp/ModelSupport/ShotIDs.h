#pragma once

#include "SelvoKit/Shot.h"

#include <string>
#include <vector>

namespace ModelSupport {

// The ids of shots, in their order.
inline std::vector<std::string> idsOf(const std::vector<SelvoKit::Shot>& shots) {
    std::vector<std::string> ids;
    for (const auto& shot : shots) ids.push_back(shot.id);
    return ids;
}

} // namespace ModelSupport
