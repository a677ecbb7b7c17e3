// The recent folders: plain paths outside the sandbox, bookmarks inside it.
#include "SelvoApp/SelvoModel.h"

#include "SelvoApp/Bookmarks.h"
#include "SelvoApp/FolderAccess.h"

namespace SelvoApp {
namespace {

constexpr std::size_t recentLimit = 8;
constexpr std::string_view recentFoldersKey = "RecentFolders";
constexpr std::string_view recentBookmarksKey = "RecentFolderBookmarks";

struct RecentBookmark {
    std::string path;
    ByteKit::Bytes bookmark;
};

// The stored paths; empty when absent or not a list of texts only.
std::vector<std::string> recentPaths(const UserDefaults& defaults) {
    const auto value = defaults.object(recentFoldersKey);
    if (!value || !value->list()) return {};
    std::vector<std::string> paths;
    for (const auto& item : *value->list()) {
        if (!item.text()) return {};
        paths.push_back(*item.text());
    }
    return paths;
}

// The stored entries in order: empty unless the value is a list of dictionaries only; a dictionary without a
// text "path" and data "bookmark" is passed over.
std::vector<RecentBookmark> recentBookmarks(const UserDefaults& defaults) {
    const auto value = defaults.object(recentBookmarksKey);
    if (!value || !value->list()) return {};
    std::vector<RecentBookmark> entries;
    for (const auto& item : *value->list()) {
        const auto* dictionary = item.dictionary();
        if (!dictionary) return {};
        const auto path = dictionary->find("path");
        const auto bookmark = dictionary->find("bookmark");
        if (path == dictionary->end() || !path->second.text() || bookmark == dictionary->end() ||
            !bookmark->second.data())
            continue;
        entries.push_back({*path->second.text(), *bookmark->second.data()});
    }
    return entries;
}

} // namespace

void SelvoModel::remember(const std::filesystem::path& folder) {
    const std::string path = folder.string();
    if (!services_.sandboxed) {
        DefaultsValue::List kept{path};
        for (const auto& stored : recentPaths(*services_.defaults)) {
            if (stored != path && kept.size() < recentLimit) kept.emplace_back(stored);
        }
        services_.defaults->set(recentFoldersKey, std::move(kept));
    } else {
        auto bookmark = Bookmarks::create(folder, services_.volumes);
        if (!bookmark) return;
        DefaultsValue::List kept{DefaultsValue::Dictionary{{"path", path}, {"bookmark", std::move(*bookmark)}}};
        for (auto& entry : recentBookmarks(*services_.defaults)) {
            if (entry.path != path && kept.size() < recentLimit)
                kept.emplace_back(DefaultsValue::Dictionary{{"path", entry.path}, {"bookmark", std::move(entry.bookmark)}});
        }
        services_.defaults->set(recentBookmarksKey, std::move(kept));
    }
    emit recentFoldersChanged();
}

std::vector<RecentFolder> SelvoModel::recentFolders() const {
    std::vector<RecentFolder> folders;
    if (!services_.sandboxed) {
        // A folder on a card that is not plugged in is left out, and comes back with the card.
        for (const auto& path : recentPaths(*services_.defaults)) {
            std::error_code error;
            if (std::filesystem::exists(path, error)) folders.push_back({path, true});
        }
        return folders;
    }
    for (const auto& entry : recentBookmarks(*services_.defaults)) {
        if (const auto resolved = FolderAccess::resolve(entry.bookmark, services_.volumes)) {
            folders.push_back({resolved->url, true});
        } else {
            folders.push_back({entry.path, false});
        }
    }
    return folders;
}

} // namespace SelvoApp
