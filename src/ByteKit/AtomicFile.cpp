#include "ByteKit/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace ByteKit {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : file(std::move(target)), temporary(file) {}

std::error_code AtomicFileWriter::open() { return temporary.open(); }

std::error_code AtomicFileWriter::write(std::span<const std::uint8_t> bytes) { return temporary.write(bytes); }

std::error_code AtomicFileWriter::commit() {
    if (const std::error_code error = temporary.finish()) return error;
    if (::rename(temporary.path().c_str(), file.c_str()) != 0) {
        const std::error_code error = lastError();
        temporary.discard();
        return error;
    }
    temporary.keep();
    return syncFolder(folderOf(file));
}

std::error_code writeAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> contents) {
    AtomicFileWriter writer(file);
    if (const std::error_code error = writer.open()) return error;
    if (const std::error_code error = writer.write(contents)) return error;
    return writer.commit();
}

std::error_code syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    const std::error_code error = ::fsync(fd) == 0 ? std::error_code() : lastError();
    ::close(fd);
    return error;
}

} // namespace ByteKit
