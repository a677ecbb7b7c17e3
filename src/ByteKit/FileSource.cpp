/*
 * Opens a file or block device, fixes its size once, and serves positional reads clamped to that
 * size. The constructor settles type, identity and size; read allocates a buffer and hands it to
 * readInto, which does the reading. Since pread leaves the shared file position alone, reads do
 * not disturb one another.
 */
#include "ByteKit/FileSource.h"

#include "ByteKit/DeviceError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ByteKit {
namespace {

int openForReading(const std::string& path) {
    // Non-blocking so that a FIFO cannot hang the open; the file type is checked right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw DeviceError::cannotOpen(path, errno);
    return fd;
}

} // namespace

// The descriptor member is declared before path, so the open sees givenPath before it is moved
// away. A constructor that throws never runs the destructor, hence the close on each failure
// below.
FileSource::FileSource(std::string givenPath) : fd(openForReading(givenPath)), path(std::move(givenPath)) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        throw DeviceError::cannotOpen(path, error);
    }
    identity_ = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    if (S_ISREG(status.st_mode)) {
        size_ = static_cast<std::uint64_t>(status.st_size);
    } else if (S_ISBLK(status.st_mode)) {
        std::uint64_t bytes = 0;
        // fstat gives no usable size for a block device, so the kernel is asked for its length in
        // bytes.
        if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
            const int error = errno;
            ::close(fd);
            throw DeviceError::cannotOpen(path, error);
        }
        size_ = bytes;
    } else {
        ::close(fd);
        throw DeviceError::notAFileOrDevice(path);
    }
}

FileSource::~FileSource() { ::close(fd); }

Bytes FileSource::read(std::uint64_t offset, std::size_t count) const {
    if (offset >= size_) return {};
    Bytes buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)));
    buffer.resize(readInto(offset, buffer));
    return buffer;
}

std::size_t FileSource::readInto(std::uint64_t offset, std::span<std::uint8_t> into) const {
    if (offset >= size_) return 0;
    // With a size of 1000, 200 bytes wanted at 900 become 100.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size_ - offset));
    std::size_t got = 0;
    while (got < n) {
        const ssize_t result = ::pread(fd, into.data() + got, n - got, static_cast<off_t>(offset + got));
        if (result > 0) {
            got += static_cast<std::size_t>(result);
        } else if (result == 0) {
            // The file has become shorter than the size noted at opening.
            break;
        } else if (errno != EINTR) {
            throw DeviceError::readFailed(offset + got, errno);
        }
    }
    return got;
}

} // namespace ByteKit
