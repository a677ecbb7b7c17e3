/*
 * Builds std::system_error objects for failed file operations and returns them, throwing nothing
 * itself.
 */
#include "SelvoKit/FileError.h"

#include <cerrno>
#include <string>

namespace SelvoKit {

std::system_error fileError(std::error_code error, std::string_view action, const std::filesystem::path& path) {
    return std::system_error(error, std::string(action) + " " + path.string());
}

std::system_error lastFileError(std::string_view action, const std::filesystem::path& path) {
    // Reads errno first, so nothing that may change it should run between the failure and this
    // call.
    return fileError({errno, std::generic_category()}, action, path);
}

} // namespace SelvoKit
