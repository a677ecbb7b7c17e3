/*
 * Fits ByteKit::UncachedFile to the DriveReader interface, so callers depend on the interface
 * alone.
 */
#include "SelvoKit/DriveReader.h"

#include "ByteKit/UncachedFile.h"

namespace SelvoKit {
namespace {

class UncachedReader final : public DriveReader {
public:
    explicit UncachedReader(const std::filesystem::path& file) : file(file) {}
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) override { return file.read(offset, into); }

private:
    // One file object serves all reads of this reader and is destroyed with it.
    ByteKit::UncachedFile file;
};

} // namespace

std::unique_ptr<DriveReader> uncachedReader(const std::filesystem::path& file) {
    return std::make_unique<UncachedReader>(file);
}

} // namespace SelvoKit
