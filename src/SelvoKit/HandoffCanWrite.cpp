/*
 * Judges whether a folder takes new files, first from its volume's mount flags and then, on
 * request, by really creating an empty file under a fresh random name.
 */
#include "SelvoKit/HandoffCanWrite.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <random>

namespace SelvoKit::Handoff {

std::string probeName() {
    std::random_device random;
    std::array<unsigned char, 16> bytes{};
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    std::string uuid;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        uuid += digits;
    }
    return ".lumivex-write-test-" + uuid;
}

bool canWrite(const std::filesystem::path& folder, bool test) {
    struct statvfs volume {};
    const bool known = ::statvfs(folder.c_str(), &volume) == 0;
    // A failed statvfs proves nothing, so it does not refuse the folder.
    if (known && (volume.f_flag & ST_RDONLY)) return false;
    if (!test) return true;
    const auto probe = folder / probeName();
    // O_EXCL refuses a name that already exists, so the unlink below removes only what this call
    // created.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace SelvoKit::Handoff
