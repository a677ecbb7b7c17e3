#include "SelvoKit/ShotScanner.h"

#include "SelvoKit/FileBrowserOrder.h"
#include "SelvoKit/FolderWalker.h"
#include "SelvoKit/ParallelParts.h"
#include "SelvoKit/PhotoFileList.h"
#include "SelvoKit/StandardPath.h"
#include "SelvoKit/UnicodeText.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <span>
#include <string_view>
#include <unordered_set>

namespace SelvoKit::ShotScanner {
namespace {

const std::unordered_set<std::string>& skipFolders() {
    static const std::unordered_set<std::string> set{"Rejected", ".Trashes", ".Spotlight-V100", ".fseventsd"};
    return set;
}

// The files of one shot: a run of `Plan::files`.
struct PlannedShot {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Which files make which shot, before any path or shot is made.
struct Plan {
    std::vector<std::size_t> files;
    std::vector<PlannedShot> shots;

    void addShot(std::size_t first) { shots.push_back({first, files.size() - first}); }
    // The id of a shot: the path without extension of its first file.
    std::string_view id(const PhotoFileList& photos, std::size_t shot) const { return photos.stem(files[shots[shot].first]); }
};

// Files of a group share their path without extension up to letter case, and come RAW files first, then by
// file name. They form one shot, unless two of them have whole names that differ only in letter case
// (IMG_1.JPG and img_1.jpg): then each exact spelling of the path without extension makes a shot of its own.
void planGroup(const PhotoFileList& photos, std::span<const std::size_t> group, Plan& plan) {
    bool clash = false;
    for (std::size_t i = 0; i < group.size() && !clash; ++i) {
        for (std::size_t k = i + 1; k < group.size() && !clash; ++k)
            clash = photos.sameExtension(group[i], group[k]) && photos.stem(group[i]) != photos.stem(group[k]);
    }
    if (!clash) {
        const std::size_t first = plan.files.size();
        plan.files.insert(plan.files.end(), group.begin(), group.end());
        plan.addShot(first);
        return;
    }
    std::vector<bool> taken(group.size(), false);
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (taken[i]) continue;
        const std::size_t first = plan.files.size();
        for (std::size_t k = i; k < group.size(); ++k) {
            if (taken[k] || photos.stem(group[k]) != photos.stem(group[i])) continue;
            taken[k] = true;
            plan.files.push_back(group[k]);
        }
        plan.addShot(first);
    }
}

Plan plan(const PhotoFileList& photos) {
    std::vector<std::size_t> groupEnds;
    std::vector<std::size_t> ordered = photos.byStem(groupEnds);
    Plan plan;
    plan.files.reserve(ordered.size());
    plan.shots.reserve(groupEnds.size());
    std::size_t begin = 0;
    for (const std::size_t end : groupEnds) {
        // Groups hold a file or two: an insertion sort, stable, with no buffer to allocate.
        const auto group = std::span(ordered).subspan(begin, end - begin);
        for (std::size_t i = 1; i < group.size(); ++i) {
            for (std::size_t k = i; k > 0 && photos.before(group[k], group[k - 1]); --k) std::swap(group[k], group[k - 1]);
        }
        planGroup(photos, group, plan);
        begin = end;
    }
    return plan;
}

// Items per thread in the loops that run side by side.
constexpr std::size_t grain = 1024;

// The collation keys of the planned shots' ids, one after the other.
class SortKeys {
public:
    SortKeys(const PhotoFileList& photos, const Plan& plan) {
        const ParallelParts parts(plan.shots.size(), grain);
        std::vector<std::string> partText(parts.size());
        std::vector<std::vector<std::size_t>> partEnds(parts.size());
        parts.run([&](std::size_t part, std::size_t begin, std::size_t end) {
            const FileBrowserOrder order; // a collator for each thread
            partEnds[part].reserve(end - begin);
            for (std::size_t shot = begin; shot < end; ++shot) {
                order.appendSortKey(plan.id(photos, shot), partText[part]);
                partEnds[part].push_back(partText[part].size());
            }
        });
        ends.reserve(plan.shots.size());
        for (std::size_t part = 0; part < parts.size(); ++part) {
            const std::size_t offset = text.size();
            text += partText[part];
            for (const std::size_t end : partEnds[part]) ends.push_back(offset + end);
        }
    }

    std::string_view operator[](std::size_t shot) const {
        const std::size_t begin = shot == 0 ? 0 : ends[shot - 1];
        return std::string_view(text).substr(begin, ends[shot] - begin);
    }

private:
    std::string text;
    std::vector<std::size_t> ends; // where each shot's key ends in `text`
};

// The planned shots in file-browser order of their ids, each collation key made once.
std::vector<std::size_t> browserOrder(const PhotoFileList& photos, const Plan& plan) {
    const SortKeys keys(photos, plan);
    std::vector<std::size_t> sorted(plan.shots.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        const auto keyA = keys[a], keyB = keys[b];
        return keyA != keyB ? keyA < keyB : plan.id(photos, a) < plan.id(photos, b);
    });
    return sorted;
}

// The shots of a part of `order`, with their files' paths under `prefix`.
std::vector<Shot> makeShots(const PhotoFileList& photos, const Plan& plan, std::span<const std::size_t> order,
                            const std::string& prefix) {
    std::vector<Shot> shots;
    shots.reserve(order.size());
    for (const std::size_t index : order) {
        const PlannedShot& shot = plan.shots[index];
        std::vector<std::filesystem::path> paths;
        paths.reserve(shot.count);
        for (std::size_t i = shot.first; i < shot.first + shot.count; ++i) {
            const std::string_view relative = photos.path(plan.files[i]);
            std::string path;
            path.reserve(prefix.size() + relative.size());
            path.append(prefix).append(relative);
            paths.emplace_back(std::move(path));
        }
        shots.emplace_back(std::string(plan.id(photos, index)), std::move(paths));
    }
    return shots;
}

} // namespace

Listing listing(const std::filesystem::path& folder) {
    const std::filesystem::path base = standardized(folder);
    PhotoFileList photos;
    walkFolder(base, [&](const FolderItem& item) {
        if (item.isFolder) return !skipFolders().contains(std::string(item.name));
        photos.add(item.relativePath, item.name);
        return false;
    });

    const Plan planned = plan(photos);
    const std::vector<std::size_t> order = browserOrder(photos, planned);
    std::string prefix = base.string();
    if (!prefix.ends_with('/')) prefix += '/';
    const ParallelParts parts(order.size(), grain);
    std::vector<std::vector<Shot>> partShots(parts.size());
    parts.run([&](std::size_t part, std::size_t begin, std::size_t end) {
        partShots[part] = makeShots(photos, planned, std::span(order).subspan(begin, end - begin), prefix);
    });
    Listing result;
    result.unreadableNames = photos.unreadableNames();
    result.shots = std::move(partShots.front());
    result.shots.reserve(order.size());
    for (std::size_t part = 1; part < parts.size(); ++part)
        std::move(partShots[part].begin(), partShots[part].end(), std::back_inserter(result.shots));
    return result;
}

std::vector<Shot> list(const std::filesystem::path& folder) { return listing(folder).shots; }

} // namespace SelvoKit::ShotScanner
