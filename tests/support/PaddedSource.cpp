/*
 * Serves reads of a mostly zero file by building just the requested range, with the failure check
 * ahead of the end-of-file check.
 */
#include "support/PaddedSource.h"

#include "ByteKit/DeviceError.h"

#include <algorithm>
#include <cerrno>

namespace TestSupport {

ByteKit::Bytes PaddedSource::read(std::uint64_t offset, std::size_t count) const {
    if (offset + count > failAt) throw ByteKit::DeviceError::readFailed(std::max(offset, failAt), EIO);
    if (offset >= total) return {};
    // Cut off at the end: with 10 bytes in total, 5 asked for at offset 8 give 2.
    ByteKit::Bytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(count, total - offset)), 0);
    if (offset < start.size()) {
        const auto from = start.begin() + static_cast<std::ptrdiff_t>(offset);
        std::copy(from, from + static_cast<std::ptrdiff_t>(std::min(bytes.size(), start.size() - offset)), bytes.begin());
    }
    handedOut += bytes.size();
    return bytes;
}

} // namespace TestSupport
