#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// A whole file's bytes, or its text; empty when the file cannot be read.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file);
std::string fileText(const std::filesystem::path& file);

// Writes the bytes as the whole file, making its folders as needed; throws when that fails.
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

} // namespace TestSupport
