/*
 * Supplies the drive readers that stand behind the copy tests' read-backs. Each function returns a
 * callable that opens a reader for a given path: the real uncached one, one that wraps it and
 * alters a byte, or one that throws on every read.
 */
#include "DriveReaders.h"

#include "ByteKit/DeviceError.h"

#include <cerrno>
#include <memory>
#include <mutex>

namespace DriveReaders {
namespace {

class Damaged final : public SelvoKit::DriveReader {
public:
    explicit Damaged(const std::filesystem::path& file) : drive(SelvoKit::uncachedReader(file)) {}
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) override {
        const std::size_t n = drive->read(offset, into);
        // Flipping the lowest bit changes the byte whatever its value; an empty read is left
        // alone.
        if (offset == 0 && n > 0) into[0] ^= 0x01;
        return n;
    }

private:
    std::unique_ptr<SelvoKit::DriveReader> drive;
};

class Gone final : public SelvoKit::DriveReader {
public:
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t>) override {
        throw ByteKit::DeviceError::readFailed(offset, EIO);
    }
};

} // namespace

SelvoKit::ReadBack noting(std::vector<std::string>& names) {
    // Copies of the returned callable share this one mutex, while `names` is held by reference and
    // must outlive them all.
    auto guard = std::make_shared<std::mutex>();
    return [&names, guard](const std::filesystem::path& file) {
        const std::lock_guard lock(*guard);
        names.push_back(file.filename().string());
        return SelvoKit::uncachedReader(file);
    };
}

SelvoKit::ReadBack damagingCopyOf(const std::string& name) {
    return [name](const std::filesystem::path& file) -> std::unique_ptr<SelvoKit::DriveReader> {
        if (file.filename().string().starts_with("." + name + ".")) return std::make_unique<Damaged>(file);
        return SelvoKit::uncachedReader(file);
    };
}

SelvoKit::ReadBack failing() {
    return [](const std::filesystem::path&) { return std::make_unique<Gone>(); };
}

} // namespace DriveReaders
