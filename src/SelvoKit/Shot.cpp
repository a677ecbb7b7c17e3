/*
 * Answers questions about a shot from its id and its file list alone. The two lookups by kind
 * share one search that takes the first match in list order, so the order given to the constructor
 * decides which file wins.
 */
#include "SelvoKit/Shot.h"

#include "SelvoKit/PhotoExtensions.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace SelvoKit {
namespace {

std::string extensionOf(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    // Drops the dot, ".CR3" to "CR3"; an empty extension returns early because substr(1) on it
    // would throw.
    return extension.empty() ? extension : extension.substr(1);
}

std::string upperCased(std::string text) {
    // Taken as unsigned char because toupper is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::optional<std::filesystem::path> firstWithExtensionIn(const std::vector<std::filesystem::path>& files,
                                                          const ShotScanner::ExtensionSet& extensions) {
    for (const auto& file : files) {
        if (extensions.contains(ShotScanner::extensionKey(file))) return file;
    }
    return std::nullopt;
}

} // namespace

Shot::Shot(std::string shotID, std::vector<std::filesystem::path> shotFiles)
    : id(std::move(shotID)), files(std::move(shotFiles)) {}

std::optional<std::filesystem::path> Shot::raw() const {
    return firstWithExtensionIn(files, ShotScanner::rawExtensions());
}

std::optional<std::filesystem::path> Shot::rendered() const {
    return firstWithExtensionIn(files, ShotScanner::renderedExtensions());
}

std::filesystem::path Shot::displayFile() const {
    if (auto file = rendered()) return *file;
    // Needs at least one file: front() of an empty vector is undefined.
    return files.front();
}

std::string Shot::name() const {
    const auto slash = id.rfind('/');
    // "2024/May/IMG_1" gives "IMG_1".
    return slash == std::string::npos ? id : id.substr(slash + 1);
}

std::string Shot::kinds() const {
    std::string joined;
    for (const auto& file : files) {
        if (!joined.empty()) joined += " + ";
        joined += upperCased(extensionOf(file));
    }
    return joined;
}

} // namespace SelvoKit
