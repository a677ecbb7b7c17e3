#pragma once

#include <exception>
#include <string>

namespace MediaKit {

// The media kit's error, with a sentence for the user. `unsupported` carries a whole sentence written by
// the thrower; `malformed` a short detail appended to a fixed opening.
class MediaError : public std::exception {
public:
    enum class Kind { malformed, unsupported, notAMovie, noVideo };

    static MediaError malformed(std::string detail);
    static MediaError unsupported(std::string message);
    static MediaError notAMovie();
    static MediaError noVideo();

    Kind kind() const { return kind_; }
    const std::string& detail() const { return text_; }  // malformed
    const std::string& message() const { return text_; } // unsupported

    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const MediaError& other) const { return kind_ == other.kind_ && text_ == other.text_; }

private:
    MediaError(Kind kind, std::string text);

    Kind kind_;
    std::string text_;
    std::string description_;
};

} // namespace MediaKit
