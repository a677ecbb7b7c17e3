#pragma once

#include <exception>
#include <string>

namespace SelvoKit {

// The failure of an Ask an AI request; what() is the sentence the interface shows unchanged.
class AIError : public std::exception {
public:
    enum class Kind { http, unreadableReply, network, noKey, noPreviews };

    // `status` is 0 when the response was no HTTP response; `body` is the response body as UTF-8 text.
    static AIError http(int status, std::string body);
    // The whole body when it is no JSON object, else the service's answer text.
    static AIError unreadableReply(std::string text);
    // What went wrong with the transfer, in the transport's words.
    static AIError network(std::string message);
    // The network error of a request given up on before its answer came.
    static AIError cancelled();
    static AIError noKey();
    // Photos were chosen but none of them yielded a preview, so nothing was sent.
    static AIError noPreviews();

    Kind kind() const { return kind_; }
    int status() const { return status_; }                // http
    const std::string& text() const { return text_; }     // body, unreadable text or network message

    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const AIError& other) const {
        return kind_ == other.kind_ && status_ == other.status_ && text_ == other.text_;
    }

private:
    AIError(Kind kind, int status, std::string text);

    Kind kind_;
    int status_;
    std::string text_;
    std::string description_;
};

} // namespace SelvoKit
