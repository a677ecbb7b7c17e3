/*
 * Reads and writes whole files in binary mode, so no line ending is changed on the way.
 */
#include "support/Files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TestSupport {

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A stream that failed to open yields an iterator equal to the end one, hence the empty
    // result.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows here too, because write leaves the failed state set.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

} // namespace TestSupport
