/*
 * Holds the path rules that the copy, the moves and the lists share, so that they mirror a shoot's
 * folders alike and agree on which files belong to a shot.
 */
#include "SelvoKit/HandoffPaths.h"

#include "SelvoKit/XMPSidecar.h"

#include <algorithm>

namespace SelvoKit::Handoff {
namespace {

std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    // Resolves links in the part of the path that exists and keeps the rest, so a folder not yet
    // created can be judged too.
    auto canonical = std::filesystem::weakly_canonical(path, error);
    if (error) return std::filesystem::absolute(path, error).lexically_normal();
    return canonical;
}

} // namespace

std::string relativePath(const std::filesystem::path& file, const std::filesystem::path& root) {
    const std::string path = file.lexically_normal().string();
    std::string prefix = root.lexically_normal().string();
    // The closing slash keeps /shoot from matching /shoot2/A.CR3.
    if (!prefix.ends_with('/')) prefix += '/';
    if (path.size() > prefix.size() && path.starts_with(prefix)) return path.substr(prefix.size());
    return file.filename().string();
}

std::uint64_t size(const std::filesystem::path& file) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    // On an error file_size returns the largest possible value, which would wreck a sum of sizes.
    return error ? 0 : bytes;
}

std::vector<std::filesystem::path> handedFiles(const Shot& shot) {
    std::vector<std::filesystem::path> files;
    const auto add = [&](const std::filesystem::path& file) {
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    };
    for (const auto& file : shot.files) add(file);
    // A second pass keeps sidecars behind all the files; `add` drops one that two files share.
    for (const auto& file : shot.files) {
        std::error_code error;
        if (const auto sidecar = XMPSidecar::url(file); std::filesystem::is_regular_file(sidecar, error)) add(sidecar);
    }
    return files;
}

bool isInside(const std::filesystem::path& folder, const std::filesystem::path& root) {
    const auto inner = resolved(folder);
    const auto outer = resolved(root);
    // A trailing slash makes an empty last part, which would match nothing in the inner path, so
    // the comparison stops before it. Comparing whole parts also keeps /shoot2 out of /shoot.
    const auto end = std::find_if(outer.begin(), outer.end(), [](const auto& part) { return part.empty(); });
    return std::mismatch(outer.begin(), end, inner.begin(), inner.end()).first == end;
}

} // namespace SelvoKit::Handoff
