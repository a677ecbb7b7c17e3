/*
 * Builds the media kit's errors through named factories, since the constructor is private. The
 * user's sentence is composed once, at construction, so what() only hands out stored text and can
 * stay noexcept.
 */
#include "MediaKit/MediaError.h"

#include <utility>

namespace MediaKit {
namespace {

std::string describe(MediaError::Kind kind, const std::string& text) {
    switch (kind) {
    case MediaError::Kind::malformed:
        return "The video file is damaged in a way Mendra can't handle: " + text;
    case MediaError::Kind::unsupported:
        return text;
    case MediaError::Kind::notAMovie:
        return "This doesn't look like an MP4 or MOV video file.";
    case MediaError::Kind::noVideo:
        return "No video could be found in this file.";
    }
    return {};
}

} // namespace

// The sentence is built from text_, as text has been moved from by then. This relies on text_
// being declared before description_.
MediaError::MediaError(Kind kind, std::string text)
    : kind_(kind), text_(std::move(text)), description_(describe(kind_, text_)) {}

MediaError MediaError::malformed(std::string detail) { return MediaError(Kind::malformed, std::move(detail)); }
MediaError MediaError::unsupported(std::string message) { return MediaError(Kind::unsupported, std::move(message)); }
MediaError MediaError::notAMovie() { return MediaError(Kind::notAMovie, {}); }
MediaError MediaError::noVideo() { return MediaError(Kind::noVideo, {}); }

} // namespace MediaKit
