#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The Lightroom Classic plug-in that reads the hand-off's flags file, as it comes with the application.
namespace SelvoApp::LightroomPlugin {

inline constexpr std::string_view name = "LumivexSelvo.lrplugin";

// The plug-in of this copy of the application: found from the folder of its binary, else in the XDG data
// folders; nothing when this copy has none.
std::optional<std::filesystem::path> bundled();

// The plug-in beside a binary in `binaryFolder` (the build tree), else in the data folder the application is
// installed with (<prefix>/share/lumivex-selvo beside <prefix>/bin).
std::optional<std::filesystem::path> findFrom(const std::filesystem::path& binaryFolder);

// Copies the plug-in, a folder, to `target` as one item, replacing whatever stands there. The copy is made
// beside the target first, so a failure leaves the earlier item as it was. Throws std::system_error whose
// text names the place and the system's message, or std::invalid_argument for a target inside the plug-in.
void save(const std::filesystem::path& plugin, const std::filesystem::path& target);

} // namespace SelvoApp::LightroomPlugin
