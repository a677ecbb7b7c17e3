#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace SelvoKit {

struct HTTPHeader {
    std::string name;
    std::string value;

    bool operator==(const HTTPHeader&) const = default;
};

// One POST: headers are sent with their names as given.
struct HTTPRequest {
    std::string url;
    std::vector<HTTPHeader> headers;
    std::string body;
    // Longest wait for the connection, and longest stretch without a byte moving either way.
    std::chrono::seconds timeout{300};
    // A longer response body ends the transfer as `TransportError::Kind::tooLarge`.
    std::size_t maxResponseBytes = 16 * 1024 * 1024;
};

// The response of the server that answered; `status` is 0 when it was no HTTP response.
struct HTTPResponse {
    int status = 0;
    std::vector<HTTPHeader> headers;
    std::string body;
};

// A transfer that ended without a response: what() is the transport's description.
class TransportError : public std::runtime_error {
public:
    enum class Kind { failed, tooLarge, cancelled };

    TransportError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Performs one request at a time per call; several calls may run at once on different threads.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;

    // Blocks until the whole response has arrived; throws TransportError when none does, or when `stop` is
    // requested meanwhile.
    virtual HTTPResponse send(const HTTPRequest& request, std::stop_token stop) = 0;
};

} // namespace SelvoKit
