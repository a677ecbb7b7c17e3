/*
 * Builds the errors for a sidecar that can't take a rating, with the user's sentence composed once
 * at construction so that what() only hands out stored text.
 */
#include "SelvoKit/XMPSidecarFailure.h"

#include <utility>

namespace SelvoKit::XMPSidecar {
namespace {

std::string describe(Failure::Kind kind, const std::filesystem::path& sidecar) {
    switch (kind) {
    case Failure::Kind::notXMP:
        return "The sidecar " + sidecar.string() + " isn't XMP text Selvo can read, so it was left as it is.";
    case Failure::Kind::cannotMerge:
        return "The ratings couldn't be added to the sidecar " + sidecar.string() +
               " without damaging it, so it was left as it is.";
    }
    return {};
}

} // namespace

// The sentence is made from the members, since the parameter has been moved from by then. This
// relies on description_ being declared last in the class.
Failure::Failure(Kind kind, std::filesystem::path sidecar)
    : kind_(kind), sidecar_(std::move(sidecar)), description_(describe(kind_, sidecar_)) {}

Failure Failure::notXMP(std::filesystem::path sidecar) { return Failure(Kind::notXMP, std::move(sidecar)); }
Failure Failure::cannotMerge(std::filesystem::path sidecar) { return Failure(Kind::cannotMerge, std::move(sidecar)); }

} // namespace SelvoKit::XMPSidecar
