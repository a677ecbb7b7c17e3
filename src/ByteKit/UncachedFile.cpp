/*
 * Reads a file while trying to bypass the page cache. It prefers a descriptor opened with
 * O_DIRECT, going through an aligned buffer, and otherwise reads through an ordinary descriptor
 * after asking the kernel to drop the cached range. A request is split into pieces and the way is
 * picked for each; once direct reading is refused, the object stays with the other way.
 */
#include "ByteKit/UncachedFile.h"

#include "ByteKit/DeviceError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ByteKit {
namespace {

// pread until `count` bytes or the end of the file, retrying interrupted reads; -1 with errno on a failure
// before any byte arrived.
ssize_t readFully(int fd, std::uint8_t* buffer, std::size_t count, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        // Bytes already read count as a short result; the error itself is not passed on.
        if (n < 0) return got > 0 ? static_cast<ssize_t>(got) : -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

UncachedFile::UncachedFile(const std::filesystem::path& file)
    : cached(::open(file.c_str(), O_RDONLY | O_CLOEXEC)), buffer(nullptr, std::free) {
    if (cached < 0) throw DeviceError::cannotOpen(file.string(), errno);
    direct = ::open(file.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    // EINVAL means that the file system does not support direct reads; direct stays -1 and the
    // cached descriptor serves alone.
    if (direct < 0 && errno != EINVAL) {
        const int error = errno;
        ::close(cached);
        throw DeviceError::cannotOpen(file.string(), error);
    }
    if (direct >= 0) buffer.reset(static_cast<std::uint8_t*>(std::aligned_alloc(alignment, pieceSize)));
}

UncachedFile::~UncachedFile() {
    if (direct >= 0) ::close(direct);
    ::close(cached);
}

std::size_t UncachedFile::read(std::uint64_t offset, std::span<std::uint8_t> into) {
    std::size_t got = 0;
    while (got < into.size()) {
        const auto piece = into.subspan(got, std::min(into.size() - got, pieceSize));
        const std::uint64_t at = offset + got;
        // A failed buffer allocation or an unaligned offset also leads to the cached descriptor.
        const std::size_t n = direct >= 0 && buffer && at % alignment == 0 ? readDirect(at, piece)
                                                                            : readDropped(at, piece);
        got += n;
        if (n < piece.size()) break;
    }
    return got;
}

std::size_t UncachedFile::readDirect(std::uint64_t offset, std::span<std::uint8_t> into) {
    // Direct reads need whole blocks, so the length is rounded up: with an alignment of 4096, 5000
    // becomes 8192. The surplus is cut off below.
    const std::size_t length = (into.size() + alignment - 1) / alignment * alignment;
    const ssize_t n = readFully(direct, buffer.get(), length, offset);
    if (n < 0 && errno == EINVAL) {
        // Opened, but the file system will not read this way after all.
        ::close(direct);
        direct = -1;
        return readDropped(offset, into);
    }
    if (n < 0) throw DeviceError::readFailed(offset, errno);
    const std::size_t got = std::min(static_cast<std::size_t>(n), into.size());
    std::memcpy(into.data(), buffer.get(), got);
    return got;
}

// Dirty pages cannot be dropped, so the range is written out and waited for first. Both calls only
// prepare the read: their results are ignored, and the data is read whether or not the pages went.
std::size_t UncachedFile::readDropped(std::uint64_t offset, std::span<std::uint8_t> into) {
    const auto start = static_cast<off_t>(offset);
    const auto length = static_cast<off_t>(into.size());
    ::sync_file_range(cached, start, length, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                 SYNC_FILE_RANGE_WAIT_AFTER);
    ::posix_fadvise(cached, start, length, POSIX_FADV_DONTNEED);
    const ssize_t n = readFully(cached, into.data(), into.size(), offset);
    if (n < 0) throw DeviceError::readFailed(offset, errno);
    return static_cast<std::size_t>(n);
}

} // namespace ByteKit
