#include "ByteKit/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ByteKit {
namespace {

constexpr std::size_t earlyWritebackSize = 1 << 20;

std::error_code lastError() { return {errno, std::generic_category()}; }

std::error_code syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    const std::error_code error = ::fsync(fd) == 0 ? std::error_code() : lastError();
    ::close(fd);
    return error;
}

mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : file(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}

std::error_code AtomicFileWriter::open() {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about the chained + at -O2.
    std::string leaf = ".";
    leaf += file.filename().string();
    leaf += ".XXXXXX";
    std::string name = (folderOf(file) / leaf).string();
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return lastError();
    temporary = std::move(name);
    if (::fchmod(fd, creationMode()) != 0) {
        const std::error_code error = lastError();
        discard();
        return error;
    }
    return {};
}

std::error_code AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::error_code error = lastError();
            discard();
            return error;
        }
        written += static_cast<std::size_t>(n);
    }
    // Large files: start putting these bytes on the disk now, so that the fsync of `commit` has less to wait for.
    if (bytes.size() >= earlyWritebackSize)
        ::sync_file_range(fd, static_cast<off_t>(length), static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
    length += bytes.size();
    return {};
}

std::error_code AtomicFileWriter::commit() {
    if (fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    std::error_code error = ::fsync(fd) == 0 ? std::error_code() : lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    fd = -1;
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = lastError();
    if (error) {
        discard();
        return error;
    }
    temporary.clear();
    return syncFolder(folderOf(file));
}

std::error_code writeAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> contents) {
    AtomicFileWriter writer(file);
    if (const std::error_code error = writer.open()) return error;
    if (const std::error_code error = writer.write(contents)) return error;
    return writer.commit();
}

} // namespace ByteKit
