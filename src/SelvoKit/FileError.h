#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace SelvoKit {

// The system's error of a file operation as the user reads it: "<action> <path>: <the system's message>",
// for example "Couldn't write /card/IMG_1.xmp: Read-only file system".
std::system_error fileError(std::error_code error, std::string_view action, const std::filesystem::path& path);

// The same for the error number the C library left in errno.
std::system_error lastFileError(std::string_view action, const std::filesystem::path& path);

} // namespace SelvoKit
