#pragma once

#include <filesystem>
#include <string_view>

namespace TestSupport {

// A file committed under tests/fixtures/.
std::filesystem::path fixture(std::string_view relative);

// Data handed to the project outside the repository (used by benchmarks run by hand).
std::filesystem::path sharedData(std::string_view relative);

} // namespace TestSupport
