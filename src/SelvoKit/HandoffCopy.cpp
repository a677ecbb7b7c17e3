#include "SelvoKit/HandoffCopy.h"

#include "ByteKit/FileSource.h"
#include "SelvoKit/HandoffFailure.h"
#include "SelvoKit/HashedCopy.h"
#include "SelvoKit/ShotCopy.h"
#include "SelvoKit/ShotScanner.h"

#include <algorithm>
#include <unordered_set>

namespace SelvoKit::Handoff {
namespace {

// Each distinct file once (its bytes of path decide: "café" composed and decomposed are two files), with
// the first shot that names it, each shot's files in code-point order and the shots in the order of their
// first files.
std::vector<std::vector<std::filesystem::path>> sourcesByShot(const std::vector<Shot>& shots) {
    std::vector<std::vector<std::filesystem::path>> groups;
    std::unordered_set<std::string> seen;
    const auto byCodePoint = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        return a.native() < b.native();
    };
    for (const auto& shot : shots) {
        std::vector<std::filesystem::path> group;
        for (const auto& file : handedFiles(shot)) {
            if (seen.insert(file.lexically_normal().native()).second) group.push_back(file);
        }
        if (group.empty()) continue;
        std::sort(group.begin(), group.end(), byCodePoint);
        groups.push_back(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto& a, const auto& b) { return byCodePoint(a.front(), b.front()); });
    return groups;
}

} // namespace

bool removesLocation(const std::filesystem::path& file) {
    static const std::unordered_set<std::string> extensions{"jpg", "jpeg", "heic", "heif", "hif"};
    return extensions.contains(ShotScanner::extensionKey(file));
}

CopyResult copy(const std::vector<Shot>& shots, const std::filesystem::path& root,
                const std::filesystem::path& destination, bool removeLocation,
                const std::function<void(double)>& progress, const ReadBack& readBack) {
    if (isInside(destination, root)) throw Failure::destinationInsideShoot();
    const ReadBack verify = readBack ? readBack : ReadBack(deviceDigest);
    const auto groups = sourcesByShot(shots);

    std::uint64_t total = 0;
    for (const auto& group : groups) {
        for (const auto& file : group) total += size(file);
    }
    const double divisor = total == 0 ? 1.0 : static_cast<double>(total);

    CopyResult result;
    std::uint64_t done = 0;
    for (const auto& group : groups) {
        std::vector<CopySource> sources;
        std::vector<bool> kept;
        for (const auto& file : group) {
            CopySource source{file, destination / relativePath(file, root), size(file), {}};
            bool locationKept = false;
            if (removeLocation && removesLocation(file)) {
                auto patches = LocationRemoval::patches(ByteKit::FileSource(file.string()));
                locationKept = !patches;
                if (patches) source.patches = std::move(*patches);
            }
            sources.push_back(std::move(source));
            kept.push_back(locationKept);
        }
        ShotCopy shot(sources, verify);
        shot.run();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (!shot.wasWritten(i)) {
                ++result.alreadyThere;
            } else {
                ++result.files;
                if (sources[i].patches.empty()) result.bytes += sources[i].size;
                else ++result.locationRemoved;
            }
            if (kept[i]) ++result.locationKept;
            result.placed[sources[i].file] = shot.targets()[i];
            done += sources[i].size;
            if (progress) progress(static_cast<double>(done) / divisor);
        }
    }
    return result;
}

} // namespace SelvoKit::Handoff
