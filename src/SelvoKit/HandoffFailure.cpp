/*
 * Turns each kind of hand-off failure into a finished sentence for the user, built once when the
 * error is created, so that what() only hands out a pointer to stored text.
 */
#include "SelvoKit/HandoffFailure.h"

#include <utility>

namespace SelvoKit::Handoff {
namespace {

std::string describe(Failure::Kind kind, const std::string& name) {
    switch (kind) {
    case Failure::Kind::verifyFailed:
        return "The copy of " + name +
               " didn't match the original when read back. The drive may be failing; nothing was overwritten.";
    case Failure::Kind::destinationInsideShoot:
        return "Choose a folder outside the shoot.";
    case Failure::Kind::crossesVolumes:
        return name + " is on another drive than the Rejected folder, so rejects can't be moved aside. "
                      "Nothing was moved.";
    }
    return {};
}

} // namespace

// Members initialise in the order the class declares them, so describe must read name_, which is
// filled by then; the parameter has already been moved from.
Failure::Failure(Kind kind, std::string name)
    : kind_(kind), name_(std::move(name)), description_(describe(kind_, name_)) {}

Failure Failure::verifyFailed(std::string name) { return Failure(Kind::verifyFailed, std::move(name)); }
Failure Failure::destinationInsideShoot() { return Failure(Kind::destinationInsideShoot, {}); }
Failure Failure::crossesVolumes(std::string name) { return Failure(Kind::crossesVolumes, std::move(name)); }

} // namespace SelvoKit::Handoff
