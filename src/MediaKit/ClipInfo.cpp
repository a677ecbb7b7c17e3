/*
 * Reduces a parsed movie to the few facts shown about a clip and puts them into words. read()
 * parses a source and passes the movie to of(), which draws on its video and audio tracks; photo()
 * fills the same struct without a frame rate, so summary() serves stills as well.
 */
#include "MediaKit/ClipInfo.h"

#include "MediaKit/BoxReader.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/PCMAudio.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

namespace MediaKit {
namespace {

struct Name {
    std::initializer_list<const char*> codes;
    const char* name;
};

const Name names[] = {
    {{"avc1", "avc3"}, "H.264"},
    {{"hvc1", "hev1"}, "HEVC"},
    {{"mp4a"}, "AAC"},
    {{"apcn", "apch", "apcs", "apco", "ap4h"}, "ProRes"},
};

// Without spaces, tabs and no-break spaces at either end.
std::string trimmed(std::string text) {
    // The last entry is the no-break space in UTF-8, two bytes long, which is why whole strings
    // are compared and erased rather than single characters.
    constexpr std::string_view blanks[] = {" ", "\t", "\xC2\xA0"};
    // Removes one blank and tells whether it found one, so the loops below run until that end is
    // clear.
    const auto stripOne = [&](bool atStart) {
        for (const std::string_view blank : blanks) {
            if (atStart && text.starts_with(blank)) text.erase(0, blank.size());
            else if (!atStart && text.ends_with(blank)) text.erase(text.size() - blank.size());
            else continue;
            return true;
        }
        return false;
    };
    while (stripOne(true)) {}
    while (stripOne(false)) {}
    return text;
}

int wholePixels(double value) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(value > 0)) return 0;
    // Converting a double beyond the range of int is undefined, so large values stop at the
    // maximum.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

std::string ClipInfo::name(FourCC codec) {
    // Uncompressed sound is recognised by its own test, so the table needs no entries for it.
    if (isUncompressedAudio(codec)) return "PCM";
    for (const Name& entry : names)
        for (const char* code : entry.codes)
            if (codec == FourCC(code)) return entry.name;
    return trimmed(codec.description());
}

std::optional<ClipInfo> ClipInfo::of(const Movie& movie) {
    const Track* video = movie.videoTrack();
    if (!video) return std::nullopt;
    ClipInfo info;
    info.videoCodec = name(video->codec);
    info.width = wholePixels(video->width);
    info.height = wholePixels(video->height);
    const std::uint32_t typical = video->typicalDuration();
    // A timescale of 30000 with a typical duration of 1001 gives about 29.97.
    info.framesPerSecond = typical == 0 ? 0 : static_cast<double>(video->timescale) / typical;
    info.seconds = movie.seconds();
    if (const Track* audio = movie.audioTrack()) info.audioCodec = name(audio->codec);
    return info;
}

std::optional<ClipInfo> ClipInfo::read(std::shared_ptr<const ByteKit::ByteSource> source) {
    try {
        return of(MovieParser::parse(BoxReader(std::move(source))));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

ClipInfo ClipInfo::photo(int width, int height, std::string format) {
    ClipInfo info;
    info.videoCodec = std::move(format);
    info.width = width;
    info.height = height;
    return info;
}

std::string ClipInfo::summary() const {
    std::string text = videoCodec + " · " + std::to_string(width) + "×" + std::to_string(height);
    if (framesPerSecond == 0) return text;
    char rate[64];
    // Only an exactly whole rate drops its decimals: 25 is shown as "25", 30000/1001 as "29.97".
    const bool whole = std::round(framesPerSecond) == framesPerSecond;
    std::snprintf(rate, sizeof rate, whole ? "%.0f" : "%.2f", framesPerSecond);
    return text + " · " + rate + " fps";
}

} // namespace MediaKit
