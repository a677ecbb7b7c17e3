/*
 * Collects photo files and groups those that share a stem. Adding a file appends its path, its
 * lower-cased stem and, where needed, its composed name to one growing buffer, and records them as
 * offsets, which stay right when the buffer moves. Grouping then looks the stems up through views
 * into that buffer, so it must not grow meanwhile.
 */
#include "SelvoKit/PhotoFileList.h"

#include "SelvoKit/PhotoExtensions.h"
#include "SelvoKit/UnicodeText.h"

#include <numeric>
#include <unordered_map>

namespace SelvoKit {

void PhotoFileList::add(std::string_view relativePath, std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A name whose only dot comes first, such as ".jpg", has no extension.
    if (dot == std::string_view::npos || dot == 0) return;
    const std::string_view extensionText = name.substr(dot + 1);
    if (!UnicodeText::isValidUTF8(extensionText)) return; // no photo extension
    const auto& extensions = ShotScanner::allExtensions();
    const auto extension = extensions.find(UnicodeText::lowerCased(extensionText));
    if (extension == extensions.end()) return;
    // Paths that are not UTF-8 cannot become ids.
    if (!UnicodeText::isValidUTF8(relativePath)) {
        ++unreadable;
        return;
    }
    PhotoFile file;
    file.path = append(relativePath);
    // Counts on the path ending in `name`: for "a/IMG.JPG", 9 - (7 - 3) = 5 leaves "a/IMG".
    file.stemLength = relativePath.size() - (name.size() - dot);
    file.key.offset = text.size();
    UnicodeText::appendLowerCased(relativePath.substr(0, file.stemLength), text);
    file.key.length = text.size() - file.key.offset;
    // ASCII is already composed, so the end of the stored path serves without a second copy.
    file.orderName = UnicodeText::isASCII(name) ? Span{file.path.offset + file.path.length - name.size(), name.size()}
                                                : append(UnicodeText::composed(name));
    // Points into the static set, so equal extensions share one address and sameExtension can
    // compare pointers.
    file.extension = &*extension;
    file.isRaw = ShotScanner::rawExtensions().contains(*extension);
    files.push_back(file);
}

bool PhotoFileList::before(std::size_t a, std::size_t b) const {
    if (files[a].isRaw != files[b].isRaw) return files[a].isRaw;
    // Comparing UTF-8 byte by byte gives code point order.
    return view(files[a].orderName) < view(files[b].orderName);
}

std::vector<std::size_t> PhotoFileList::byStem(std::vector<std::size_t>& groupEnds) const {
    std::unordered_map<std::string_view, std::size_t> groupOf;
    groupOf.reserve(files.size());
    std::vector<std::size_t> group(files.size());
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto [found, added] = groupOf.try_emplace(view(files[i].key), sizes.size());
        if (added) sizes.push_back(0);
        group[i] = found->second;
        ++sizes[found->second];
    }
    // A counting sort: group sizes {2, 1} give the starts {0, 2} and the ends {2, 3}, and each
    // file placed moves its group's start on by one.
    std::vector<std::size_t> next(sizes.size());
    std::exclusive_scan(sizes.begin(), sizes.end(), next.begin(), std::size_t(0));
    groupEnds.resize(sizes.size());
    std::inclusive_scan(sizes.begin(), sizes.end(), groupEnds.begin());
    std::vector<std::size_t> ordered(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) ordered[next[group[i]]++] = i;
    return ordered;
}

PhotoFileList::Span PhotoFileList::append(std::string_view piece) {
    const Span span{text.size(), piece.size()};
    text += piece;
    return span;
}

} // namespace SelvoKit
