#pragma once

#include "SelvoKit/HTTPTransport.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ModelSupport {

// An AI service in process, speaking both dialects: by default it picks the first photos it was sent, up to the
// number asked, each with the reason "Reason for <label>". It records what each request carried. While held,
// requests wait for release() or for their stop, as a slow service does.
class FakeAITransport final : public SelvoKit::HTTPTransport {
public:
    // One request as the service read it.
    struct Sent {
        SelvoKit::HTTPRequest request;
        std::vector<std::string> labels; // "P1", … in order
        std::string instruction;         // the text after the photos
        int asked = 0;                   // "Choose up to N photos"
    };
    // Answers a request: the status and, for 200, the answer text the reply carries.
    struct Answer {
        int status = 200;
        std::string text;
    };
    using Responder = std::function<Answer(const Sent&)>;

    FakeAITransport() { pickFirst(std::size_t(-1)); }

    SelvoKit::HTTPResponse send(const SelvoKit::HTTPRequest& request, std::stop_token stop) override;

    void respond(Responder responder);
    // Picks the first `picks` labels sent (at most the number asked) with their reasons.
    void pickFirst(std::size_t picks);
    void fail(int status, std::string body);

    void hold();
    void release();
    // Waits until a request has come in (at most 10 s); false when none did.
    bool waitForRequest();

    std::vector<Sent> sent() const;
    bool sawStop() const;

    // The JSON answer text naming labels with their reasons.
    static std::string picksText(const std::vector<std::string>& labels);

private:
    mutable std::mutex lock;
    std::condition_variable changed;
    Responder responder;
    std::vector<Sent> requests;
    bool held = false;
    bool stopped = false;
};

} // namespace ModelSupport
