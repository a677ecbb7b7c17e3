#include "SelvoKit/HandoffSidecars.h"

#include "ByteKit/FreeName.h"
#include "ByteKit/TemporaryFile.h"
#include "SelvoKit/FileError.h"
#include "SelvoKit/HashedCopy.h"
#include "SelvoKit/XMPSidecar.h"

namespace SelvoKit::Handoff {
namespace {

bool isFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// The RAW file of a shot that takes part, or nothing: one with a rating, or whose sidecar exists.
std::optional<std::filesystem::path> sidecarRAW(const Shot& shot, const RatingsMap& ratings) {
    const auto raw = shot.raw();
    if (!raw || (ratingOf(ratings, shot.id).isEmpty() && !isFile(XMPSidecar::url(*raw)))) return std::nullopt;
    return raw;
}

// Copies the shoot's sidecar to `target` unless something already stands there (or arrives meanwhile).
void copyUnlessPresent(const std::filesystem::path& sidecar, const std::filesystem::path& target) {
    if (ByteKit::isTaken(target)) return;
    ByteKit::TemporaryFile temporary(target);
    if (const auto error = temporary.open()) throw fileError(error, "Couldn't write", target);
    copyHashing(sidecar, {}, temporary, target);
    if (const auto error = temporary.finish()) throw fileError(error, "Couldn't write", target);
    const auto error = ByteKit::renameWithoutReplacing(temporary.path(), target);
    if (error && error != std::errc::file_exists) throw fileError(error, "Couldn't write", target);
    if (!error) temporary.keep();
}

} // namespace

std::int64_t writeSidecars(const std::vector<Shot>& shots, const RatingsMap& ratings) {
    std::int64_t count = 0;
    for (const auto& shot : shots) {
        const auto raw = sidecarRAW(shot, ratings);
        if (!raw) continue;
        XMPSidecar::write(ratingOf(ratings, shot.id), *raw);
        ++count;
    }
    return count;
}

std::int64_t writeSidecars(const std::vector<Shot>& shots, const RatingsMap& ratings,
                           const std::filesystem::path& root, const std::filesystem::path& into,
                           const Placements& placed) {
    std::int64_t count = 0;
    for (const auto& shot : shots) {
        const auto raw = sidecarRAW(shot, ratings);
        if (!raw) continue;
        const auto copied = placed.find(*raw);
        const auto mirrorRAW = copied != placed.end() ? copied->second : into / relativePath(*raw, root);
        std::error_code error;
        std::filesystem::create_directories(mirrorRAW.parent_path(), error);
        if (error) throw fileError(error, "Couldn't create the folder", mirrorRAW.parent_path());
        if (const auto sidecar = XMPSidecar::url(*raw); isFile(sidecar))
            copyUnlessPresent(sidecar, XMPSidecar::url(mirrorRAW));
        XMPSidecar::write(ratingOf(ratings, shot.id), mirrorRAW);
        ++count;
    }
    return count;
}

} // namespace SelvoKit::Handoff
