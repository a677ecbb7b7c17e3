#include "SelvoKit/ShotScanner.h"

#include "SelvoKit/FileBrowserOrder.h"
#include "SelvoKit/FolderWalker.h"
#include "SelvoKit/PhotoFileList.h"
#include "SelvoKit/StandardPath.h"
#include "SelvoKit/UnicodeText.h"

#include <algorithm>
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

// The planned shots in file-browser order of their ids, each collation key made once.
std::vector<std::size_t> browserOrder(const PhotoFileList& photos, const Plan& plan) {
    const FileBrowserOrder order;
    std::string keys;                 // one after the other
    std::vector<std::size_t> keyEnds; // where each ends in `keys`
    keyEnds.reserve(plan.shots.size());
    for (std::size_t shot = 0; shot < plan.shots.size(); ++shot) {
        order.appendSortKey(plan.id(photos, shot), keys);
        keyEnds.push_back(keys.size());
    }
    const auto key = [&](std::size_t shot) {
        const std::size_t begin = shot == 0 ? 0 : keyEnds[shot - 1];
        return std::string_view(keys).substr(begin, keyEnds[shot] - begin);
    };
    std::vector<std::size_t> sorted(plan.shots.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        const auto keyA = key(a), keyB = key(b);
        return keyA != keyB ? keyA < keyB : plan.id(photos, a) < plan.id(photos, b);
    });
    return sorted;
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
    std::string prefix = base.string();
    if (!prefix.ends_with('/')) prefix += '/';
    Listing result;
    result.unreadableNames = photos.unreadableNames();
    result.shots.reserve(planned.shots.size());
    for (const std::size_t index : browserOrder(photos, planned)) {
        const PlannedShot& shot = planned.shots[index];
        std::vector<std::filesystem::path> paths;
        paths.reserve(shot.count);
        for (std::size_t i = shot.first; i < shot.first + shot.count; ++i) {
            const std::string_view relative = photos.path(planned.files[i]);
            std::string path;
            path.reserve(prefix.size() + relative.size());
            path.append(prefix).append(relative);
            paths.emplace_back(std::move(path));
        }
        result.shots.emplace_back(std::string(planned.id(photos, index)), std::move(paths));
    }
    return result;
}

std::vector<Shot> list(const std::filesystem::path& folder) { return listing(folder).shots; }

} // namespace SelvoKit::ShotScanner
