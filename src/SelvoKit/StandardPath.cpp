/*
 * Makes a path absolute and tidies it as text, going on with the path as given when that fails.
 */
#include "SelvoKit/StandardPath.h"

namespace SelvoKit {

std::filesystem::path standardized(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path result = path.is_absolute() ? path : std::filesystem::absolute(path, error);
    if (error) result = path;
    result = result.lexically_normal();
    // "/a/b/" has no filename and becomes "/a/b"; "/" has no relative part and stays.
    if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
    return result;
}

} // namespace SelvoKit
