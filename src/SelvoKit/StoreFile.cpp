/*
 * Reads and replaces one store file, remembering the version it last saw so that an unchanged file
 * is not decoded again. Reads and writes both go through one routine, which runs with the turn
 * mutex held and sorts what it finds into absent, undecodable, decoded or failed. A write runs
 * that routine under the lock file first, so the new contents are made only after another writer's
 * changes have been handed to the decoder.
 */
#include "SelvoKit/StoreFile.h"

#include "ByteKit/AtomicFile.h"
#include "ByteKit/FreeName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SelvoKit {
namespace {

// Far above any real store file; a larger file is not read into memory.
constexpr std::uintmax_t maxFileBytes = 64 * 1024 * 1024;

std::error_code lastError() { return {errno, std::generic_category()}; }

// A descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};

// The whole contents of an open file, or the error that stopped reading it.
std::error_code readAll(int fd, std::string& text) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return {};
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        // Checked again while reading, since the file may have grown after its size was taken;
        // exactly 64 MiB still passes.
        if (text.size() + std::size_t(n) > maxFileBytes) return std::make_error_code(std::errc::file_too_large);
        text.append(buffer, std::size_t(n));
    }
}

} // namespace

// The lock path is built from the member, not from the moved-from parameter, so `file` must stay
// declared before `lockFile`.
StoreFile::StoreFile(std::filesystem::path file_) : file(std::move(file_)), lockFile(file.string() + ".lock") {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
}

std::error_code StoreFile::read(const Decode& decode) {
    const std::lock_guard held(turn);
    return readHeld(decode);
}

std::error_code StoreFile::readError() const {
    const std::lock_guard guard(errorLock);
    return unreadable;
}

void StoreFile::noteReadError(std::error_code error) {
    const std::lock_guard guard(errorLock);
    unreadable = error;
}

void StoreFile::setVersion(std::optional<Version> version, bool isUndecodable) {
    known = version;
    undecodable = isUndecodable;
    noteReadError({});
}

StoreFile::Version StoreFile::versionOf(const struct stat& status) {
    // 2 s and 5 ns become 2'000'000'005.
    const auto nanoseconds = [](const timespec& time) { return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return {true,
            std::uint64_t(status.st_dev),
            std::uint64_t(status.st_ino),
            std::uint64_t(status.st_size),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

std::error_code StoreFile::readHeld(const Decode& decode) {
    const auto failed = [this](std::error_code error) {
        // Forgetting the version makes the next call try again instead of taking the file as
        // already read.
        known.reset();
        noteReadError(error);
        return error;
    };

    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
        // ENOTDIR means a parent in the path is no folder, so the file is just as absent as with
        // ENOENT.
        if (errno != ENOENT && errno != ENOTDIR) return failed(lastError());
        setVersion(Version{}, false);
        return {};
    }
    if (known == versionOf(status)) return {};
    if (!S_ISREG(status.st_mode) || std::uintmax_t(status.st_size) > maxFileBytes) {
        setVersion(versionOf(status), true);
        return {};
    }
    // O_NONBLOCK keeps a FIFO swapped in since the look from blocking the open, and O_NOFOLLOW
    // makes a symbolic link fail.
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (in.fd < 0) return failed(lastError());
    // What was opened, which a writer may have put in place since the look above.
    if (::fstat(in.fd, &status) != 0) return failed(lastError());
    if (!S_ISREG(status.st_mode)) {
        setVersion(versionOf(status), true);
        return {};
    }
    std::string text;
    if (const auto error = readAll(in.fd, text)) {
        if (error == std::errc::file_too_large) {
            setVersion(versionOf(status), true);
            return {};
        }
        return failed(error);
    }
    // The status dates from before the bytes were read, so a later change to size or times shows
    // as a new version next time.
    setVersion(versionOf(status), !decode(text));
    return {};
}

std::error_code StoreFile::write(const Decode& decode, const std::function<std::string()>& contents) {
    const std::lock_guard held(turn);
    // A file of its own, because the store is replaced by a new inode and a lock on it would stay
    // with the old one.
    const Descriptor lock(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock.fd < 0) return lastError();
    while (::flock(lock.fd, LOCK_EX) != 0) {
        if (errno != EINTR) return lastError();
    }
    // Closing the lock file releases the lock, after the new file is in place.
    if (const auto error = readHeld(decode)) return error;
    if (undecodable) {
        std::error_code error;
        ByteKit::renameToFreeName(file, file, error);
        // A file already gone needs no setting aside; any other failure stops here, before the
        // undecodable file could be overwritten.
        if (error && error != std::errc::no_such_file_or_directory) return error;
        setVersion(Version{}, false);
    }
    const std::string text = contents();
    if (const auto error =
            ByteKit::writeAtomically(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
        return error;
    // The next read or write finds the file as this one left it, unless another writer replaced it since.
    struct stat status {};
    // If the look below fails, no version is known and the next call reads the file again.
    known.reset();
    if (::lstat(file.c_str(), &status) == 0) known = versionOf(status);
    return {};
}

} // namespace SelvoKit
