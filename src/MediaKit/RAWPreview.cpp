#include "MediaKit/RAWPreview.h"

#include "MediaKit/BigEndian.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace MediaKit::RAWPreview {
namespace {

struct Parsed {
    Candidate candidate;
    std::size_t scanStart; // first byte after the first scan header
};

// A region the search for start-of-image markers jumps over: a found picture's entropy-coded data.
struct Skip {
    std::size_t from;
    std::size_t to;
};

// The offset of the next 0xFF in [from, to), or `to` when there is none.
std::size_t nextFF(const std::uint8_t* bytes, std::size_t from, std::size_t to) {
    if (from >= to) return to;
    const void* found = std::memchr(bytes + from, 0xFF, to - from);
    return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes) : to;
}

bool isRejectedFrame(std::uint8_t marker) {
    switch (marker) {
    case 0xC3: case 0xC5: case 0xC6: case 0xC7: case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
        return true; // lossless, hierarchical and arithmetic-coded pictures
    default:
        return false;
    }
}

// Segments that may stand between the scans of one picture.
bool isBetweenScans(std::uint8_t marker) {
    return marker == 0xC4 || marker == 0xDA || marker == 0xDB || marker == 0xDD || (marker >= 0xE0 && marker <= 0xEF);
}

// Start-of-image markers tried inside the bytes walked by one parse, beyond which no more are tried there: a
// thumbnail sits inside a preview's header, but a hostile file could hide a stream in every segment and make
// each parse walk the rest of the file.
constexpr int maxNestedParses = 64;

// The JPEG stream whose start-of-image marker is at `start`. `reached` is set to the furthest byte walked.
std::optional<Parsed> parse(std::span<const std::uint8_t> data, std::size_t start, std::size_t& reached) {
    const std::size_t count = data.size();
    const std::uint8_t* bytes = data.data();
    int width = 0, height = 0;
    bool tablesSeen = false;
    std::size_t scanStart = 0;

    for (std::size_t position = start + 2;;) {
        reached = position;
        if (position + 4 > count || bytes[position] != 0xFF) return std::nullopt;
        while (bytes[position + 1] == 0xFF) { // fill bytes
            ++position;
            if (position + 4 > count) return std::nullopt;
        }
        const std::uint8_t marker = bytes[position + 1];
        const std::size_t length = be16(data, position + 2);
        if (length < 2 || position + 2 + length > count) return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 7) return std::nullopt;
            height = be16(data, position + 5);
            width = be16(data, position + 7);
        } else if (isRejectedFrame(marker)) {
            return std::nullopt;
        } else if (marker == 0xC4 || marker == 0xDB) {
            tablesSeen = true;
        } else if (marker == 0xDA) {
            scanStart = position + 2 + length;
            break;
        }
        position += 2 + length;
    }
    if (width == 0 || height == 0) return std::nullopt;

    const auto found = [&](std::size_t end, bool incomplete) {
        return Parsed{{{static_cast<std::int64_t>(start), static_cast<std::int64_t>(end)}, width, height, incomplete},
                      scanStart};
    };
    std::size_t position = scanStart;
    while (position + 1 < count) {
        reached = position;
        const std::size_t j = nextFF(bytes, position, count - 1);
        if (j == count - 1) break;
        const std::uint8_t marker = bytes[j + 1];
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xFF) {
            position = j + 1;
        } else if (marker == 0xD9) {
            return found(j + 2, false);
        } else if (isBetweenScans(marker)) {
            if (j + 4 > count) break;
            position = j + 2 + be16(data, j + 2);
        } else {
            return found(j, true); // something foreign, such as the start of another picture
        }
    }
    if (!tablesSeen) return std::nullopt;
    return found(count, true);
}

} // namespace

const ExtensionSet& extensions() {
    static const ExtensionSet set{"cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "dng", "raf", "orf",
                                  "rw2", "pef", "srw", "x3f", "3fr", "iiq", "erf", "kdc", "mrw", "raw"};
    return set;
}

std::vector<Candidate> embeddedJPEGs(std::span<const std::uint8_t> data) {
    const std::size_t count = data.size();
    std::vector<Candidate> found;
    if (count < 4) return found;
    const std::uint8_t* bytes = data.data();
    std::vector<Skip> skips; // sorted by `from`, equal ones in the order they were added
    std::size_t walkedEnd = 0; // the end of what the last parse outside all others walked
    int nested = 0;            // parses tried inside it

    std::size_t position = 0;
    while (position + 3 < count) {
        if (!skips.empty() && position >= skips.front().from) {
            position = std::max(position, skips.front().to);
            skips.erase(skips.begin());
            continue;
        }
        const std::size_t limit = skips.empty() ? count : std::min(skips.front().from, count);
        const std::size_t i = nextFF(bytes, position, limit);
        if (i == limit) {
            position = limit;
        } else if (i + 3 < count && bytes[i + 1] == 0xD8 && bytes[i + 2] == 0xFF) {
            position = i + 2;
            const bool inside = i < walkedEnd;
            if (inside && ++nested > maxNestedParses) continue;
            std::size_t reached = i;
            const auto parsed = parse(data, i, reached);
            if (!inside) {
                walkedEnd = reached;
                nested = 0;
            }
            if (parsed) {
                const Skip skip{parsed->scanStart, static_cast<std::size_t>(parsed->candidate.range.upperBound)};
                skips.insert(std::upper_bound(skips.begin(), skips.end(), skip,
                                              [](const Skip& a, const Skip& b) { return a.from < b.from; }),
                             skip);
                found.push_back(parsed->candidate);
            }
        } else {
            position = i + 1;
        }
    }
    return found;
}

std::vector<Candidate> candidates(std::span<const std::uint8_t> data) {
    std::vector<Candidate> found = embeddedJPEGs(data);
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.area() > b.area(); });
    return found;
}

} // namespace MediaKit::RAWPreview
