/*
 * Turns a folder into a JSON record and finds it again from that record. create stores the path,
 * the inode and, where the volume is known, its UUID and the path below its root. resolve rebuilds
 * the expected place from the volume's present mount point, then tries three matches in falling
 * order of certainty: the inode at that place, the inode among its siblings, and anything at all
 * standing there.
 */
#include "SelvoApp/Bookmarks.h"

#include "ByteKit/FileIdentity.h"

#include <nlohmann/json.hpp>

namespace SelvoApp::Bookmarks {
namespace {

struct Record {
    std::filesystem::path path;
    std::optional<std::string> volume;
    std::filesystem::path pathOnVolume;
    std::uint64_t inode = 0;
};

std::optional<Record> decoded(const ByteKit::Bytes& bookmark) {
    // The last argument turns parse exceptions off: broken data yields a discarded value, which is
    // no object and so ends at the next check.
    const auto json = nlohmann::json::parse(bookmark.begin(), bookmark.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto path = json.find("path");
    const auto volume = json.find("volume");
    const auto onVolume = json.find("pathOnVolume");
    const auto inode = json.find("inode");
    if (path == json.end() || !path->is_string() || onVolume == json.end() || !onVolume->is_string() ||
        inode == json.end() || !inode->is_number_unsigned() || volume == json.end() ||
        !(volume->is_string() || volume->is_null()))
        return std::nullopt;
    return Record{path->get<std::string>(),
                  volume->is_string() ? std::optional(volume->get<std::string>()) : std::nullopt,
                  onVolume->get<std::string>(), inode->get<std::uint64_t>()};
}

bool hasInode(const std::filesystem::path& path, std::uint64_t inode) {
    const auto identity = ByteKit::fileIdentity(path);
    return identity && identity->inode == inode;
}

// The item renamed in its folder: the entry of `expected`'s parent with the recorded inode.
std::optional<std::filesystem::path> renamedInPlace(const std::filesystem::path& expected, std::uint64_t inode) {
    std::error_code error;
    // A missing or unreadable parent gives the end iterator or an error, and either ends the
    // search without a throw.
    for (std::filesystem::directory_iterator entry(expected.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        if (hasInode(entry->path(), inode)) return entry->path();
    }
    return std::nullopt;
}

} // namespace

std::optional<ByteKit::Bytes> create(const std::filesystem::path& item, const Volumes& volumes) {
    const auto identity = ByteKit::fileIdentity(item);
    if (!identity) return std::nullopt;
    nlohmann::json json{{"path", item.string()}, {"volume", nullptr}, {"pathOnVolume", item.string()},
                        {"inode", identity->inode}};
    const auto volume = volumes.volumeOf(item);
    std::error_code error;
    const auto canonical = std::filesystem::canonical(item, error);
    if (volume && volume->uuid && volume->root && !error) {
        json["volume"] = *volume->uuid;
        // With root /media/card, the item /media/card/DCIM is stored as /DCIM, and the root
        // itself, relative path ".", as /.
        json["pathOnVolume"] = (std::filesystem::path("/") / canonical.lexically_relative(*volume->root)).lexically_normal().string();
    }
    // Without the replace handler, dump would throw on a path that is not valid UTF-8.
    const auto text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return ByteKit::Bytes(text.begin(), text.end());
}

std::optional<Resolved> resolve(const ByteKit::Bytes& bookmark, const Volumes& volumes) {
    const auto record = decoded(bookmark);
    if (!record) return std::nullopt;
    std::filesystem::path expected = record->path;
    if (record->volume) {
        const auto mountPoint = volumes.mountPoint(*record->volume);
        if (!mountPoint) return std::nullopt;
        // relative_path drops the leading slash; joining an absolute path would discard the mount
        // point.
        expected = (*mountPoint / record->pathOnVolume.relative_path()).lexically_normal();
        // A stored / leaves a trailing slash, as in /media/card/, whose parent_path is
        // /media/card; a bare / stays as it is.
        if (!expected.has_filename() && expected.has_relative_path()) expected = expected.parent_path();
    }
    std::error_code error;
    // On an error, such as a recorded path that is gone, equivalent returns false, so the bookmark
    // counts as moved.
    const bool moved = !std::filesystem::equivalent(expected, record->path, error);
    if (hasInode(expected, record->inode)) return Resolved{expected, moved};
    if (auto renamed = renamedInPlace(expected, record->inode)) return Resolved{*renamed, true};
    // Another inode at the expected place is accepted as a last resort, but as stale, so that the
    // caller renews the record.
    if (std::filesystem::exists(expected, error)) return Resolved{expected, true};
    return std::nullopt;
}

} // namespace SelvoApp::Bookmarks
