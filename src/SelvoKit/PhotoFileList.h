#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace SelvoKit {

// The photo files a folder walk meets, their texts kept in one buffer rather than a string each.
class PhotoFileList {
public:
    // Takes the item when its extension is a photo extension; a photo whose path is not UTF-8 is only counted.
    void add(std::string_view relativePath, std::string_view name);

    std::size_t size() const { return files.size(); }
    std::size_t unreadableNames() const { return unreadable; }

    std::string_view path(std::size_t file) const { return view(files[file].path); } // relative, as walked
    std::string_view stem(std::size_t file) const { return path(file).substr(0, files[file].stemLength); }
    // The same kind of file: the extensions are equal, lower-cased.
    bool sameExtension(std::size_t a, std::size_t b) const { return files[a].extension == files[b].extension; }
    // RAW files first; then by file name, canonically composed, code point by code point.
    bool before(std::size_t a, std::size_t b) const;

    // File indices with the files whose stems match, ignoring letter case, together: groups in the order of
    // their first file, each group's files in the order they were added. `groupEnds` receives where each
    // group ends.
    std::vector<std::size_t> byStem(std::vector<std::size_t>& groupEnds) const;

private:
    // A piece of `text`.
    struct Span {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    struct PhotoFile {
        Span path;
        std::size_t stemLength = 0;          // of the path without its last extension
        Span key;                            // the stem lower-cased
        Span orderName;                      // the file name, canonically composed
        const std::string* extension = nullptr; // lower-cased, an element of the photo extension set
        bool isRaw = false;
    };

    std::string_view view(Span span) const { return std::string_view(text).substr(span.offset, span.length); }
    Span append(std::string_view piece);

    std::vector<PhotoFile> files;
    std::string text;
    std::size_t unreadable = 0;
};

} // namespace SelvoKit
