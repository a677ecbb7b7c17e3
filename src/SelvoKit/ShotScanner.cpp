#include "SelvoKit/ShotScanner.h"

#include "SelvoKit/FileBrowserOrder.h"
#include "SelvoKit/FolderWalker.h"
#include "SelvoKit/StandardPath.h"
#include "SelvoKit/UnicodeText.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace SelvoKit::ShotScanner {
namespace {

const std::unordered_set<std::string>& skipFolders() {
    static const std::unordered_set<std::string> set{"Rejected", ".Trashes", ".Spotlight-V100", ".fseventsd"};
    return set;
}

struct PhotoFile {
    std::string relativePath;   // as the walk found it
    std::string relativeStem;   // relative path without the last extension, letter case kept
    std::string lowerExtension;
    std::string composedName;   // the file name, canonically composed, for ordering
    bool isRaw = false;
};

// RAW files first; then by file name, code point by code point.
bool filesBefore(const PhotoFile& a, const PhotoFile& b) {
    if (a.isRaw != b.isRaw) return a.isRaw;
    return a.composedName < b.composedName;
}

// Files of a group share their path without extension up to letter case. They form one shot, unless two
// of them have whole names that differ only in letter case (IMG_1.JPG and img_1.jpg): then each exact
// spelling of the path without extension makes a shot of its own.
std::vector<std::vector<PhotoFile>> splitByCase(std::vector<PhotoFile> group) {
    bool clash = false;
    for (std::size_t i = 0; i < group.size() && !clash; ++i) {
        for (std::size_t k = i + 1; k < group.size() && !clash; ++k)
            clash = group[i].lowerExtension == group[k].lowerExtension && group[i].relativeStem != group[k].relativeStem;
    }
    if (!clash) return {std::move(group)};
    std::vector<std::vector<PhotoFile>> shots;
    for (auto& file : group) {
        const auto same = std::find_if(shots.begin(), shots.end(),
                                       [&](const auto& shot) { return shot.front().relativeStem == file.relativeStem; });
        if (same == shots.end()) {
            shots.push_back({std::move(file)});
        } else {
            same->push_back(std::move(file));
        }
    }
    return shots;
}

} // namespace

std::vector<Shot> list(const std::filesystem::path& folder) {
    const std::filesystem::path base = standardized(folder);
    std::unordered_map<std::string, std::vector<PhotoFile>> groups; // by lower-cased path without extension
    walkFolder(base, [&](const FolderItem& item) {
        // Names that are not UTF-8 cannot become ids; a folder of such a name is not entered.
        if (!UnicodeText::isValidUTF8(item.name)) return false;
        if (item.isFolder) return !skipFolders().contains(std::string(item.name));
        const std::size_t dot = item.name.rfind('.');
        if (dot == std::string_view::npos || dot == 0) return false;
        std::string extension = UnicodeText::lowerCased(item.name.substr(dot + 1));
        if (!allExtensions().contains(extension)) return false;
        const std::string_view stem = item.relativePath.substr(0, item.relativePath.size() - (item.name.size() - dot));
        const bool isRaw = rawExtensions().contains(extension);
        groups[UnicodeText::lowerCased(stem)].push_back(PhotoFile{
            std::string(item.relativePath), std::string(stem), std::move(extension), UnicodeText::composed(item.name), isRaw});
        return false;
    });

    std::vector<Shot> shots;
    for (auto& [key, group] : groups) {
        std::stable_sort(group.begin(), group.end(), filesBefore);
        for (auto& files : splitByCase(std::move(group))) {
            std::vector<std::filesystem::path> paths;
            paths.reserve(files.size());
            for (const auto& file : files) paths.push_back(base / file.relativePath);
            shots.emplace_back(std::move(files.front().relativeStem), std::move(paths));
        }
    }

    const FileBrowserOrder order;
    std::vector<std::string> keys;
    keys.reserve(shots.size());
    for (const auto& shot : shots) keys.push_back(order.sortKey(shot.id));
    std::vector<std::size_t> positions(shots.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        return keys[a] != keys[b] ? keys[a] < keys[b] : shots[a].id < shots[b].id;
    });
    std::vector<Shot> sorted;
    sorted.reserve(shots.size());
    for (const std::size_t position : positions) sorted.push_back(std::move(shots[position]));
    return sorted;
}

} // namespace SelvoKit::ShotScanner
