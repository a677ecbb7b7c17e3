#pragma once

#include "SelvoKit/MountTable.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace SelvoApp {

// Answers where folders live, for bookmarks: the volume of a path, and where a volume is mounted now.
struct Volumes {
    std::function<std::optional<SelvoKit::Volume>(const std::filesystem::path&)> volumeOf;
    std::function<std::optional<std::filesystem::path>(const std::string& uuid)> mountPoint;

    // From the process's mount table as it is at each question.
    static Volumes system();
};

} // namespace SelvoApp
