#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TestSupport {

// One request exactly as it came in: header names keep their letter case.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header with exactly this name.
    std::optional<std::string> header(std::string_view name) const;
};

// What the server does with a request.
struct CannedReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool announceLength = true;             // false: no Content-Length, the body ends when the connection closes
    bool hangUp = false;                    // close the connection without a word
    std::chrono::milliseconds delay{0};     // wait this long before answering

    static CannedReply json(std::string body, int status = 200);
};

// An HTTP/1.1 server on 127.0.0.1 at a free port, answering one connection at a time on a thread of its own,
// optionally over TLS. It records every request it reads.
class LoopbackServer {
public:
    using Responder = std::function<CannedReply(const RecordedRequest&)>;

    struct TLS {
        std::filesystem::path certificate; // PEM chain
        std::filesystem::path privateKey;  // PEM
    };

    explicit LoopbackServer(Responder responder, std::optional<TLS> tls = std::nullopt);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port><path>", https with TLS; `host` replaces the address in the text only.
    std::string url(std::string_view path = "/", std::string_view host = "127.0.0.1") const;
    std::vector<RecordedRequest> requests() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace TestSupport
