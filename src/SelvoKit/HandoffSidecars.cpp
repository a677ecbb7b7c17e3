#include "SelvoKit/HandoffSidecars.h"

#include "ByteKit/AtomicFile.h"
#include "SelvoKit/FileError.h"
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

// Puts the sidecars in place together, or throws the error of the first one that could not be written.
void writeAll(const std::vector<ByteKit::FileContents>& sidecars) {
    const auto written = ByteKit::writeAllAtomically(sidecars);
    if (written.error) throw fileError(written.error, "Couldn't write", sidecars[written.failed].file);
}

} // namespace

std::int64_t writeSidecars(const std::vector<Shot>& shots, const RatingsMap& ratings) {
    std::vector<ByteKit::FileContents> changed;
    std::int64_t count = 0;
    for (const auto& shot : shots) {
        const auto raw = sidecarRAW(shot, ratings);
        if (!raw) continue;
        const auto sidecar = XMPSidecar::url(*raw);
        const auto existing = XMPSidecar::existingText(sidecar);
        if (auto text = XMPSidecar::rewritten(existing, ratingOf(ratings, shot.id), sidecar))
            changed.push_back({sidecar, std::move(*text), existing.has_value()});
        ++count;
    }
    writeAll(changed);
    return count;
}

std::int64_t writeSidecars(const std::vector<Shot>& shots, const RatingsMap& ratings,
                           const std::filesystem::path& root, const std::filesystem::path& into,
                           const Placements& placed) {
    std::vector<ByteKit::FileContents> changed;
    std::int64_t count = 0;
    for (const auto& shot : shots) {
        const auto raw = sidecarRAW(shot, ratings);
        if (!raw) continue;
        const auto copied = placed.find(*raw);
        const auto mirrorRAW = copied != placed.end() ? copied->second : into / relativePath(*raw, root);
        std::error_code error;
        std::filesystem::create_directories(mirrorRAW.parent_path(), error);
        if (error) throw fileError(error, "Couldn't create the folder", mirrorRAW.parent_path());

        const auto rating = ratingOf(ratings, shot.id);
        const auto target = XMPSidecar::url(mirrorRAW);
        if (const auto existing = XMPSidecar::existingText(target)) {
            if (auto text = XMPSidecar::rewritten(existing, rating, target))
                changed.push_back({target, std::move(*text), true});
        } else {
            // A new sidecar in the mirror starts from the shoot's, so that everything else it holds is kept.
            const auto shootSidecar = XMPSidecar::url(*raw);
            const auto base = isFile(shootSidecar) ? XMPSidecar::existingText(shootSidecar) : std::nullopt;
            auto text = XMPSidecar::rewritten(base, rating, shootSidecar);
            changed.push_back({target, text ? std::move(*text) : *base, false});
        }
        ++count;
    }
    writeAll(changed);
    return count;
}

} // namespace SelvoKit::Handoff
