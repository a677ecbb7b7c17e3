#include "SelvoKit/HandoffCopy.h"

#include "ByteKit/AtomicFile.h"
#include "ByteKit/FileSource.h"
#include "SelvoKit/HandoffFailure.h"
#include "SelvoKit/HashedCopy.h"
#include "SelvoKit/PhotoExtensions.h"
#include "SelvoKit/ShotCopy.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <unordered_set>

namespace SelvoKit::Handoff {
namespace {

// How many copies are checked in the background at most while the next ones are written (each check holds two
// pieces of the copy in memory).
constexpr std::size_t checksAtOnce = 4;
// How many shots land between two flushes of their folders' names.
constexpr std::size_t shotsPerFolderFlush = 32;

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

CopySource sourceFor(const std::filesystem::path& file, const std::filesystem::path& root,
                     const std::filesystem::path& destination, bool removeLocation) {
    CopySource source{file, destination / relativePath(file, root), size(file), {}, false};
    if (removeLocation && removesLocation(file)) {
        auto patches = LocationRemoval::patches(ByteKit::FileSource(file.string()));
        source.locationKept = !patches;
        if (patches) source.patches = std::move(*patches);
    }
    return source;
}

// The folders that gained names, put on the drive now and then rather than after every shot.
class FoldersToFlush {
public:
    ~FoldersToFlush() { flush(); }
    void add(const std::set<std::filesystem::path>& named) { folders.insert(named.begin(), named.end()); }
    void flush() {
        for (const auto& folder : folders) ByteKit::syncFolder(folder);
        folders.clear();
    }

private:
    std::set<std::filesystem::path> folders;
};

// Shots whose copies are flushed and read back in the background while the next ones are written; each takes
// its names, in order, once its checks are done.
class WaitingCopies {
public:
    WaitingCopies(CopyResult& result, const std::function<void(double)>& progress, double divisor)
        : result(result), progress(progress), divisor(divisor) {}

    void add(std::unique_ptr<ShotCopy> shot) {
        checks += shot->copies();
        shots.push_back(std::move(shot));
        while (checks > checksAtOnce) landOldest();
    }

    void landAll() {
        while (!shots.empty()) landOldest();
        folders.flush();
    }

private:
    void count(const ShotCopy& shot) {
        for (std::size_t i = 0; i < shot.sources().size(); ++i) {
            const auto& source = shot.sources()[i];
            if (!shot.wasWritten(i)) {
                ++result.alreadyThere;
            } else {
                ++result.files;
                if (source.patches.empty()) result.bytes += source.size;
                else ++result.locationRemoved;
            }
            if (source.locationKept) ++result.locationKept;
            result.placed[source.file] = shot.target(i);
            done += source.size;
            if (progress) progress(static_cast<double>(done) / divisor);
        }
    }

    void landOldest() {
        const auto shot = std::move(shots.front());
        shots.pop_front();
        checks -= shot->copies();
        shot->land();
        folders.add(shot->folders());
        count(*shot);
        if (++landed % shotsPerFolderFlush == 0) folders.flush();
    }

    CopyResult& result;
    const std::function<void(double)>& progress;
    const double divisor;
    std::uint64_t done = 0;
    FoldersToFlush folders;
    std::deque<std::unique_ptr<ShotCopy>> shots; // after the folders, so that they end first
    std::size_t checks = 0;
    std::size_t landed = 0;
};

} // namespace

bool removesLocation(const std::filesystem::path& file) {
    static const std::unordered_set<std::string> extensions{"jpg", "jpeg", "heic", "heif", "hif"};
    return extensions.contains(ShotScanner::extensionKey(file));
}

CopyResult copy(const std::vector<Shot>& shots, const std::filesystem::path& root,
                const std::filesystem::path& destination, bool removeLocation,
                const std::function<void(double)>& progress, const ReadBack& readBack) {
    if (isInside(destination, root)) throw Failure::destinationInsideShoot();
    const ReadBack verify = readBack ? readBack : ReadBack(uncachedReader);
    const auto groups = sourcesByShot(shots);
    std::uint64_t total = 0;
    for (const auto& group : groups) {
        for (const auto& file : group) total += size(file);
    }

    CopyResult result;
    WaitingCopies waiting(result, progress, total == 0 ? 1.0 : static_cast<double>(total));
    for (const auto& group : groups) {
        std::vector<CopySource> sources;
        for (const auto& file : group) sources.push_back(sourceFor(file, root, destination, removeLocation));
        auto shot = std::make_unique<ShotCopy>(std::move(sources), verify);
        try {
            shot->prepare();
        } catch (...) {
            // The copies checked before this one still take their names; then the copy stops with the error.
            const auto error = std::current_exception();
            try {
                waiting.landAll();
            } catch (...) {
                // The first error is the one to report.
            }
            std::rethrow_exception(error);
        }
        waiting.add(std::move(shot));
    }
    waiting.landAll();
    return result;
}

} // namespace SelvoKit::Handoff
