#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace ByteKit {

// A file written beside `target`, in its folder, under a hidden unique name (".IMG_1.CR3.a1B2c3"), so that it
// can be renamed into place once complete. It is removed when the object goes unless `keep` was called: after
// the rename that put it in place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Each returns the error, or an empty code on success; after an error the file is gone.
    std::error_code open();
    std::error_code write(std::span<const std::uint8_t> bytes);
    // Starts putting what was written on the disk without waiting, so that many files flush together.
    void startWriteback();
    // Flushes the file to the storage device (fsync) and closes it; the file stays until renamed or destroyed.
    std::error_code finish();

    const std::filesystem::path& path() const { return temporary; }
    std::uint64_t size() const { return length; }

    // The file now lies under another name (or was handed on): it is not removed.
    void keep();
    // Closes and removes the file at once.
    void discard();

private:
    std::filesystem::path folder;
    std::string leaf;
    std::filesystem::path temporary;
    int fd = -1;
    std::uint64_t length = 0;
};

// Finishes the files on several threads at once, so that the file system commits their flushes together instead
// of one after another; returns each one's error, in order.
std::vector<std::error_code> finishTogether(const std::vector<TemporaryFile*>& files);

} // namespace ByteKit
