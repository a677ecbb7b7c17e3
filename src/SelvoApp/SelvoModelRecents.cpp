// The recent folders: plain paths outside the sandbox.
#include "SelvoApp/SelvoModel.h"

namespace SelvoApp {
namespace {

constexpr std::size_t recentLimit = 8;
constexpr std::string_view recentFoldersKey = "RecentFolders";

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

} // namespace

void SelvoModel::remember(const std::filesystem::path& folder) {
    if (services_.sandboxed) return;
    const std::string path = folder.string();
    DefaultsValue::List kept{path};
    for (const auto& stored : recentPaths(*services_.defaults)) {
        if (stored != path && kept.size() < recentLimit) kept.emplace_back(stored);
    }
    services_.defaults->set(recentFoldersKey, std::move(kept));
    emit recentFoldersChanged();
}

std::vector<RecentFolder> SelvoModel::recentFolders() const {
    std::vector<RecentFolder> folders;
    for (const auto& path : recentPaths(*services_.defaults)) {
        std::error_code error;
        if (std::filesystem::exists(path, error)) folders.push_back({path, true});
    }
    return folders;
}

} // namespace SelvoApp
