#include "SelvoKit/LocationRemoval.h"

#include "SelvoKit/HEIFLocation.h"
#include "SelvoKit/JPEGLocation.h"
#include "SelvoKit/JPEGSegments.h"

#include <algorithm>
#include <exception>

namespace SelvoKit::LocationRemoval {
namespace {

// Sorted by offset, repeats (the same bytes reached twice) dropped; nothing when two patches disagree
// about a byte.
std::optional<std::vector<BytePatch>> inOrder(std::vector<BytePatch> patches) {
    std::sort(patches.begin(), patches.end(), [](const BytePatch& a, const BytePatch& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.bytes < b.bytes;
    });
    patches.erase(std::unique(patches.begin(), patches.end()), patches.end());
    for (std::size_t i = 1; i < patches.size(); ++i) {
        if (patches[i - 1].offset + patches[i - 1].bytes.size() > patches[i].offset) return std::nullopt;
    }
    return patches;
}

} // namespace

std::optional<std::vector<BytePatch>> patches(const ByteKit::ByteSource& source) {
    try {
        auto found = JPEGSegments::startsAt(source, 0) ? JPEGLocation::patches(source) : HEIFLocation::patches(source);
        if (!found) return std::nullopt;
        return inOrder(std::move(*found));
    } catch (const std::exception&) {
        return std::nullopt; // a read failed: nothing can be told
    }
}

} // namespace SelvoKit::LocationRemoval
