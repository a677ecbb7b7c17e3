#include "SelvoKit/StoreFile.h"

#include "ByteKit/AtomicFile.h"
#include "ByteKit/FreeName.h"

#include <fstream>
#include <iterator>

namespace SelvoKit {
namespace {

// Far above any real store file; a larger file is not read into memory.
constexpr std::uintmax_t maxFileBytes = 64 * 1024 * 1024;

} // namespace

StoreFile::StoreFile(std::filesystem::path file_) : file(std::move(file_)) {}

std::optional<std::string> StoreFile::read() const {
    std::error_code ignored;
    const auto status = std::filesystem::symlink_status(file, ignored);
    if (!std::filesystem::exists(status)) return std::nullopt;
    if (!std::filesystem::is_regular_file(status) || std::filesystem::file_size(file, ignored) > maxFileBytes)
        return std::string();
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in) return std::string();
    return text;
}

void StoreFile::keepAside() {
    const std::lock_guard turn(writing);
    setAside = true;
}

std::error_code StoreFile::write(const std::function<std::string()>& contents) {
    const std::lock_guard turn(writing);
    const std::string text = contents();
    if (setAside) {
        std::error_code error;
        ByteKit::renameToFreeName(file, file, error);
        if (error && error != std::errc::no_such_file_or_directory) return error;
        setAside = false;
    }
    return ByteKit::writeAtomically(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

} // namespace SelvoKit
