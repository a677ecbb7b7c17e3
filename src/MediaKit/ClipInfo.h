#pragma once

#include "ByteKit/ByteSource.h"
#include "MediaKit/FourCC.h"
#include "MediaKit/Movie.h"

#include <memory>
#include <optional>
#include <string>

namespace MediaKit {

// A one-line display summary of a clip (or a photo): codec, picture size, frame rate, length, sound codec.
struct ClipInfo {
    std::string videoCodec;
    int width = 0;
    int height = 0;
    double framesPerSecond = 0;
    double seconds = 0;
    std::optional<std::string> audioCodec;

    // The movie's first video track; nothing without one.
    static std::optional<ClipInfo> of(const Movie& movie);
    // The movie in a source; nothing when it cannot be read or has no video.
    static std::optional<ClipInfo> read(std::shared_ptr<const ByteKit::ByteSource> source);
    static ClipInfo photo(int width, int height, std::string format);

    // "H.264 · 1920×1080 · 29.97 fps"; without a frame rate only codec and size.
    std::string summary() const;

    // The display name of a sample-entry code ("H.264", "AAC", "PCM", …; other codes their own text).
    static std::string name(FourCC codec);

    bool operator==(const ClipInfo&) const = default;
};

} // namespace MediaKit
