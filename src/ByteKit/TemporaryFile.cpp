/*
 * Creates a hidden file beside a target, fills it, flushes it and removes it unless told to keep
 * it. The descriptor and the recorded path hold the state: open sets both, finish gives up the
 * descriptor but leaves the path for the rename, and keep or discard clears both. Calls go open,
 * write, finish, rename, keep. Many files can be finished at once on several threads.
 */
#include "ByteKit/TemporaryFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ByteKit {
namespace {

constexpr std::size_t earlyWritebackSize = 1 << 20;

std::error_code lastError() { return {errno, std::generic_category()}; }

// The umask can be read only by setting it, so it is put back at once. mkostemp creates files for
// the owner alone; a mask of 022 gives 0644 instead.
mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The template of mkostemp: ".IMG_1.CR3.XXXXXX".
std::string hiddenName(const std::filesystem::path& target) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about the chained + at -O2.
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += ".XXXXXX";
    return leaf;
}

} // namespace

TemporaryFile::TemporaryFile(const std::filesystem::path& target)
    : folder(target.has_parent_path() ? target.parent_path() : std::filesystem::path(".")), leaf(hiddenName(target)) {}

TemporaryFile::~TemporaryFile() { discard(); }

void TemporaryFile::discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
}

void TemporaryFile::keep() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    temporary.clear();
}

std::error_code TemporaryFile::open() {
    // mkostemp writes the chosen letters into this string, so the path is recorded only after it
    // succeeds.
    std::string name = (folder / leaf).string();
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

std::error_code TemporaryFile::write(std::span<const std::uint8_t> bytes) {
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
    // Large files: start putting these bytes on the disk now, so that the fsync of `finish` has less to wait for.
    if (bytes.size() >= earlyWritebackSize)
        ::sync_file_range(fd, static_cast<off_t>(length), static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
    // Raised after the call above, which needs the offset at which these bytes begin.
    length += bytes.size();
    return {};
}

void TemporaryFile::startWriteback() {
    // A length of 0 means up to the end of the file.
    if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

std::error_code TemporaryFile::finish() {
    if (fd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    std::error_code error = ::fsync(fd) == 0 ? std::error_code() : lastError();
    if (::close(fd) != 0 && !error) error = lastError();
    // Cleared before discard, which would otherwise close the same descriptor again.
    fd = -1;
    if (error) discard();
    return error;
}

std::vector<std::error_code> finishTogether(const std::vector<TemporaryFile*>& files) {
    constexpr std::size_t threads = 16;
    std::vector<std::error_code> errors(files.size());
    std::atomic<std::size_t> next = 0;
    const auto finishSome = [&] {
        // The atomic counter hands each index to one thread, so no two write the same element of
        // errors.
        for (std::size_t i; (i = next++) < files.size();) errors[i] = files[i]->finish();
    };
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread works too: 5 files start 4 helpers, 40 files start
    // 15.
    for (std::size_t n = 1; n < std::min(threads, files.size()); ++n) helpers.emplace_back(finishSome);
    finishSome();
    for (auto& helper : helpers) helper.join();
    return errors;
}

} // namespace ByteKit
