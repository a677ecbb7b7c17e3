#include "SelvoKit/LocationRemoval.h"

namespace SelvoKit::LocationRemoval {

// Not parsed yet: every file takes the plain copy.
std::optional<std::vector<BytePatch>> patches(const ByteKit::ByteSource&) { return std::nullopt; }

} // namespace SelvoKit::LocationRemoval
