/*
 * Finds the plug-in folder that comes with the running application and saves a copy of it
 * elsewhere. bundled() searches from the binary's folder through findFrom(), then in the standard
 * data locations. save() builds the whole copy in a staging folder and only then puts it in the
 * target's place.
 */
#include "SelvoApp/LightroomPlugin.h"

#include "SelvoKit/HandoffPaths.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace SelvoApp::LightroomPlugin {
namespace {

std::optional<std::filesystem::path> folderAt(const std::filesystem::path& place) {
    std::error_code error;
    // With the error code, a missing or unreachable place counts as not found instead of throwing.
    // Normalizing works on the text alone: /opt/app/bin/../share becomes /opt/app/share.
    if (std::filesystem::is_directory(place, error)) return place.lexically_normal();
    return std::nullopt;
}

[[noreturn]] void fail(std::error_code error, const std::filesystem::path& place) {
    throw std::system_error(error, place.string());
}

// A fresh hidden folder beside the target, for the copy to be made in.
std::filesystem::path stagingFolder(const std::filesystem::path& target) {
    std::string pattern = (target.parent_path() / ".lumivex-plugin-XXXXXX").string();
    // mkdtemp replaces the six X in the string itself, so pattern afterwards holds the path of the
    // folder it made.
    if (!::mkdtemp(pattern.data())) fail({errno, std::generic_category()}, target);
    return pattern;
}

} // namespace

std::optional<std::filesystem::path> findFrom(const std::filesystem::path& binaryFolder) {
    if (auto beside = folderAt(binaryFolder / name)) return beside;
    return folderAt(binaryFolder / SELVO_DATA_FROM_BINARY / name);
}

std::optional<std::filesystem::path> bundled() {
    std::error_code error;
    // The kernel's link to the running binary does not depend on the working directory or on how
    // the program was called.
    const auto binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        if (auto found = findFrom(binary.parent_path())) return found;
    }
    const auto found = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                              QStringLiteral("lumivex-selvo/") + QString::fromUtf8(name.data(), name.size()),
                                              QStandardPaths::LocateDirectory);
    if (found.isEmpty()) return std::nullopt;
    return std::filesystem::path(found.toStdString());
}

void save(const std::filesystem::path& plugin, const std::filesystem::path& target) {
    // A copy made inside what it copies would copy itself.
    if (SelvoKit::Handoff::isInside(target.parent_path(), plugin))
        throw std::invalid_argument("Choose a place outside the plug-in itself.");
    // Staging beside the target normally keeps both on one file system, which the rename below
    // needs.
    const auto staging = stagingFolder(target);
    const auto staged = staging / name;
    std::error_code error;
    std::filesystem::copy(plugin, staged, std::filesystem::copy_options::recursive, error);
    // symlink_status looks at the link itself, so a link that points nowhere is also found and
    // cleared away.
    if (!error && std::filesystem::exists(std::filesystem::symlink_status(target)))
        std::filesystem::remove_all(target, error);
    if (!error) std::filesystem::rename(staged, target, error);
    // A code of its own, so that clearing the staging folder cannot overwrite the error reported
    // below.
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    if (error) fail(error, target);
}

} // namespace SelvoApp::LightroomPlugin
