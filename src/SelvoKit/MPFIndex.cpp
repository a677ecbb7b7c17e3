/*
 * Finds where the further pictures of a multi-picture JPEG start, given the body of its index
 * segment. After the signature the body is laid out like a TIFF file, so TIFFView reads its first
 * directory, and the entry list found there is walked in records of 16 bytes.
 */
#include "SelvoKit/MPFIndex.h"

#include "SelvoKit/TIFFView.h"

#include <algorithm>

namespace SelvoKit::MPFIndex {
namespace {

constexpr std::uint16_t entryList = 0xB002;
constexpr std::uint8_t signature[] = {'M', 'P', 'F', 0};
constexpr std::uint64_t entrySize = 16; // attributes, size, offset, two dependent pictures

} // namespace

bool isIndex(std::span<const std::uint8_t> body) {
    return body.size() >= std::size(signature) && std::equal(std::begin(signature), std::end(signature), body.begin());
}

std::optional<std::vector<std::uint64_t>> otherPictures(std::span<const std::uint8_t> body) {
    if (!isIndex(body)) return std::nullopt;
    const auto view = TIFFView::open(body.subspan(std::size(signature)));
    if (!view) return std::nullopt;
    const auto index = view->directory(view->firstDirectory());
    if (!index) return std::nullopt;
    const auto list = std::find_if(index->entries.begin(), index->entries.end(),
                                   [](const TIFFEntry& entry) { return entry.tag == entryList; });
    // A list held inside the directory entry itself has no place for a 16-byte record.
    if (list == index->entries.end() || list->isInline()) return std::nullopt;
    const std::uint64_t size = view->bytes().size();
    // The first test keeps the subtraction in the second from wrapping around.
    if (list->value > size || list->valueSize() > size - list->value) return std::nullopt;
    std::vector<std::uint64_t> offsets;
    // A rest shorter than a whole record is left out.
    for (std::uint64_t at = list->value; at + entrySize <= list->value + list->valueSize(); at += entrySize) {
        const std::uint64_t offset = view->number(at + 8, 4);
        // Counted from the index's TIFF header; the first picture's entry says 0.
        if (offset != 0) offsets.push_back(std::size(signature) + offset);
    }
    return offsets;
}

} // namespace SelvoKit::MPFIndex
