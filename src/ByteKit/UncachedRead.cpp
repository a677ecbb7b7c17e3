#include "ByteKit/UncachedRead.h"

#include "ByteKit/DeviceError.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ByteKit {
namespace {

// The unit O_DIRECT reads must keep to, in buffer address, offset and length.
constexpr std::size_t alignment = 4096;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

void dropCachedPages(int fd) {
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

// pread until the buffer is full or the file ends, retrying interrupted reads; -1 with errno on failure.
ssize_t readFully(int fd, std::uint8_t* buffer, std::size_t count, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return got > 0 ? static_cast<ssize_t>(got) : -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

void readNormally(int fd, std::size_t chunkSize, const std::function<void(std::span<const std::uint8_t>)>& consume) {
    std::vector<std::uint8_t> buffer(chunkSize);
    for (std::uint64_t offset = 0;;) {
        const ssize_t n = readFully(fd, buffer.data(), buffer.size(), offset);
        if (n < 0) throw DeviceError::readFailed(offset, errno);
        if (n == 0) return;
        consume({buffer.data(), static_cast<std::size_t>(n)});
        offset += static_cast<std::uint64_t>(n);
    }
}

} // namespace

void readUncached(const std::filesystem::path& file, std::size_t chunkSize,
                  const std::function<void(std::span<const std::uint8_t>)>& consume) {
    const Descriptor cached(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (cached.get() < 0) throw DeviceError::cannotOpen(file.string(), errno);
    dropCachedPages(cached.get());

    const Descriptor direct(::open(file.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
    if (direct.get() < 0) {
        if (errno != EINVAL) throw DeviceError::cannotOpen(file.string(), errno);
        return readNormally(cached.get(), chunkSize, consume);
    }
    const std::size_t chunk = (chunkSize + alignment - 1) / alignment * alignment;
    const std::unique_ptr<std::uint8_t, decltype(&std::free)> buffer(
        static_cast<std::uint8_t*>(std::aligned_alloc(alignment, chunk)), std::free);
    if (!buffer) throw DeviceError::readFailed(0, ENOMEM);
    for (std::uint64_t offset = 0;;) {
        const ssize_t n = readFully(direct.get(), buffer.get(), chunk, offset);
        if (n < 0 && errno == EINVAL && offset == 0) {
            // Opened, but the file system will not read this way after all.
            dropCachedPages(cached.get());
            return readNormally(cached.get(), chunkSize, consume);
        }
        if (n < 0) throw DeviceError::readFailed(offset, errno);
        if (n == 0) return;
        consume({buffer.get(), static_cast<std::size_t>(n)});
        offset += static_cast<std::uint64_t>(n);
        // Only the file's tail is shorter than asked; O_DIRECT could not go on from an unaligned offset anyway.
        if (static_cast<std::size_t>(n) % alignment != 0) return;
    }
}

} // namespace ByteKit
