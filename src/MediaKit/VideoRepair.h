#pragma once

#include "ByteKit/ByteSource.h"
#include "MediaKit/MediaSegment.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace MediaKit {

// Judges damaged MP4 and QuickTime clips and writes repaired copies; the damaged file is never changed.
class VideoRepair {
public:
    struct Diagnosis {
        enum class Kind {
            truncated,    // the index has video, but samples end past the end of the file
            healthy,      // the index has video and every sample lies inside the file
            missingIndex, // a movie file whose index is absent, unreadable or describes no video
            notAMovie,
        };
        Kind kind = Kind::notAMovie;
        int samplesMissing = 0; // truncated

        static Diagnosis truncated(int samplesMissing) { return {Kind::truncated, samplesMissing}; }
        static Diagnosis healthy() { return {Kind::healthy, 0}; }
        static Diagnosis missingIndex() { return {Kind::missingIndex, 0}; }
        static Diagnosis notAMovie() { return {Kind::notAMovie, 0}; }

        bool operator==(const Diagnosis&) const = default;
    };

    struct Result {
        int videoFrames = 0;
        int audioPackets = 0;
        double seconds = 0;
        bool audioDropped = false;    // the clip had sound the rebuilt file leaves out
        std::uint64_t unusedBytes = 0; // media bytes that went into no sample
        // The IDs of the clip's tracks that the repaired file leaves out: tracks without a sample description,
        // and tracks with no sample inside the file or within the kept video.
        std::vector<std::uint32_t> tracksLeftOut;
    };

    // What is wrong with the clip. Only the source's read errors pass out.
    Diagnosis diagnose(const std::shared_ptr<const ByteKit::ByteSource>& clip) const;

    // Trims a clip whose index survived to the samples it really holds, or rebuilds a lost index from a
    // reference clip recorded on the same camera with the same settings, and writes the result to `file`.
    Result repair(const std::shared_ptr<const ByteKit::ByteSource>& clip,
                  const std::shared_ptr<const ByteKit::ByteSource>& reference, const std::filesystem::path& file,
                  const Progress& progress = {}) const;

private:
    Result trim(const std::shared_ptr<const ByteKit::ByteSource>& clip, const std::filesystem::path& file,
                const Progress& progress) const;
    Result rebuild(const std::shared_ptr<const ByteKit::ByteSource>& clip,
                   const std::shared_ptr<const ByteKit::ByteSource>& reference, const std::filesystem::path& file,
                   const Progress& progress) const;
};

} // namespace MediaKit
