#pragma once

#include <filesystem>

namespace SelvoKit {

// Where the application keeps its own data: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share (the home from $HOME, or from the password database when that is unset).
std::filesystem::path applicationSupportDirectory();

} // namespace SelvoKit
