/*
 * Builds the hand-off options from the user defaults, reading each one on its own so that one
 * unusable entry costs only its own default.
 */
#include "SelvoApp/HandoffOptions.h"

namespace SelvoApp {
namespace {

// A Boolean as stored, or as the command line gives it ("-HandoffCopy YES"), else the default.
bool booleanOr(const UserDefaults& defaults, std::string_view key, bool fallback) {
    const auto value = defaults.object(key);
    if (!value) return fallback;
    if (const auto* stored = value->boolean()) return *stored;
    // Text that does not read as true gives false here, not the fallback; the fallback is for
    // values that are neither Boolean nor text.
    if (value->text()) return value->readsTrue();
    return fallback;
}

} // namespace

HandoffOptions HandoffOptions::stored(const UserDefaults& defaults) {
    // Carries the member initializers of the struct, so the defaults are written down once.
    const HandoffOptions fallback;
    return {
        .sidecars = booleanOr(defaults, sidecarsKey, fallback.sidecars),
        .copy = booleanOr(defaults, copyKey, fallback.copy),
        .copyWhat = defaults.text(copyWhatKey).value_or(fallback.copyWhat),
        .removeLocation = booleanOr(defaults, removeLocationKey, fallback.removeLocation),
        .moveRejects = booleanOr(defaults, moveRejectsKey, fallback.moveRejects),
        .lightroomFlags = booleanOr(defaults, lightroomFlagsKey, fallback.lightroomFlags),
    };
}

} // namespace SelvoApp
