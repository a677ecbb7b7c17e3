#pragma once

#include "SelvoApp/UserDefaults.h"

#include <string>
#include <string_view>

namespace SelvoApp {

// The six hand-off options, kept in the user defaults so that the next sheet starts with them.
struct HandoffOptions {
    static constexpr std::string_view sidecarsKey = "HandoffSidecars";
    static constexpr std::string_view copyKey = "HandoffCopy";
    static constexpr std::string_view copyWhatKey = "HandoffCopyWhat";
    static constexpr std::string_view removeLocationKey = "HandoffRemoveLocation";
    static constexpr std::string_view moveRejectsKey = "HandoffMoveRejects";
    static constexpr std::string_view lightroomFlagsKey = "HandoffLightroomFlags";

    bool sidecars = true;        // XMP sidecars with the ratings
    bool copy = false;           // copy the chosen photos to the destination
    std::string copyWhat = "picks"; // "picks", "rated", or anything else for every shot that is not a reject
    bool removeLocation = false; // leave the GPS location out of JPEG and HEIC copies
    bool moveRejects = false;    // move rejects into the Rejected folder
    bool lightroomFlags = true;  // the flags file for the Lightroom Classic plug-in

    // The stored options; an option never set (or not a Boolean or text where one is wanted) has its default.
    static HandoffOptions stored(const UserDefaults& defaults);

    bool operator==(const HandoffOptions&) const = default;
};

} // namespace SelvoApp
