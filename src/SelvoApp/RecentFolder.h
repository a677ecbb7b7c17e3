#pragma once

#include <filesystem>

namespace SelvoApp {

// One entry of the recent folders: where it is and whether it can be reached now.
struct RecentFolder {
    std::filesystem::path url;
    bool connected = false;

    bool operator==(const RecentFolder&) const = default;
};

} // namespace SelvoApp
