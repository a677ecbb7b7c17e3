#pragma once

#include "ByteKit/ByteSource.h"
#include "ByteKit/FileIdentity.h"

#include <span>
#include <string>

namespace ByteKit {

// A byte source over an open regular file or block device, read with pread and never memory-mapped,
// so a card pulled mid-read gives a read error instead of a crash. Owns its descriptor.
class FileSource final : public ByteSource {
public:
    // Throws DeviceError::cannotOpen when the file cannot be opened or examined, and notAFileOrDevice for
    // folders, FIFOs, sockets and character devices (opening never blocks on them).
    explicit FileSource(std::string path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return size_; }
    long badReads() const override { return 0; }
    std::string descriptionForReport() const override { return path; }
    FileIdentity identity() const { return identity_; }

    // Short results mean the end of the file; other failures throw DeviceError::readFailed.
    Bytes read(std::uint64_t offset, std::size_t count) const override;
    // The same into the caller's buffer (reused over a long file); returns the number of bytes read.
    std::size_t readInto(std::uint64_t offset, std::span<std::uint8_t> into) const;

private:
    const int fd;
    std::uint64_t size_ = 0;
    FileIdentity identity_;
    const std::string path;
};

} // namespace ByteKit
