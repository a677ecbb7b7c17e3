#pragma once

#include "ByteKit/Bytes.h"
#include "MediaKit/MediaSegment.h"
#include "MediaKit/Movie.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace MediaKit {

// Finds the chapters of split camera recordings and joins clips into one file without re-encoding.
namespace ClipJoin {

// One file as a card lists it.
struct FileName {
    std::string name; // the last path component, any letter case
    std::uint64_t size = 0;
};

// For every split recording among the files, the positions of its files in recording order; groups ordered
// by their first position. Only names and sizes are looked at.
std::vector<std::vector<std::size_t>> splitRecordings(const std::vector<FileName>& files);

struct GoProChapter {
    std::string key; // the recording: two letters and the file number
    int order = 0;   // the chapter's place in it

    bool operator==(const GoProChapter&) const = default;
};
std::optional<GoProChapter> goProChapter(std::string_view name);
std::optional<int> djiNumber(std::string_view name);
std::vector<std::vector<std::size_t>> djiSplits(const std::vector<FileName>& files);

// One clip to join: its file and its index as read from that file.
struct Part {
    std::filesystem::path url;
    Movie movie;
};

// A track of some clip that the joined movie leaves out.
struct LeftOutTrack {
    std::size_t part = 0; // position of its clip in the list
    std::uint32_t trackID = 0;
    Track::Kind kind = Track::Kind::other;

    bool operator==(const LeftOutTrack&) const = default;
};

struct Result {
    int parts = 0;
    double seconds = 0;
    int videoFrames = 0;
    std::uint64_t bytes = 0; // media bytes copied
    int extraTracksKept = 0;    // tracks of kind other in the joined movie
    int extraTracksDropped = 0; // the first clip's tracks of kind other that some clip cannot continue
    std::vector<LeftOutTrack> leftOut; // every track of every clip that is not in the joined movie

    bool operator==(const Result&) const = default;
};

// The first reason the clips cannot be joined, as a sentence; nothing when they can.
std::optional<std::string> incompatibility(const std::vector<Part>& parts);

// Joins the clips into a new file. Throws MediaError::unsupported with the reason when they cannot be
// joined, the DeviceError of a clip that cannot be read, and the writer's errors.
Result join(const std::vector<Part>& parts, const std::filesystem::path& file, const Progress& progress = {});

// What `join` would report, without opening or writing anything.
Result summary(const std::vector<Part>& parts);

// A short movie across the first seam: the last `before` seconds of the first clip, from a sync sample, then
// the first `after` seconds of the second.
void writeSeam(const std::vector<Part>& parts, double before, double after, const std::filesystem::path& file);

// The merged movie, whose sample offsets are positions in the concatenation of the clips' byte ranges.
struct Plan {
    Movie movie;
    std::vector<ByteRange> ranges;
    int kept = 0;
    int dropped = 0;
    std::vector<LeftOutTrack> leftOut;
};
// Throws MediaError::unsupported for an empty list.
Plan plan(const std::vector<Part>& parts);

// What must agree between two sample entries for their tracks to continue each other: the entry without its
// size, bit rate boxes and the bit rates and buffer sizes of its elementary stream descriptor.
ByteKit::Bytes essentialConfig(std::span<const std::uint8_t> sampleEntry, Track::Kind kind);
std::optional<ByteKit::Bytes> esdsEssentials(std::span<const std::uint8_t> esds);

} // namespace ClipJoin
} // namespace MediaKit
