#pragma once

#include <filesystem>

namespace SelvoKit {

// A path in standard form: absolute, "." and ".." components resolved as text, no trailing "/", symbolic
// links left as they are.
std::filesystem::path standardized(const std::filesystem::path& path);

} // namespace SelvoKit
