/*
 * Runs a small HTTP server for tests on a thread of its own. The constructor opens the listening
 * socket and starts State::serve, which passes each accepted connection to answer; that reads one
 * request, records it, asks the responder for a reply and sends it. The request list is shared
 * with the test's thread under a mutex. A pipe carries the order to stop: the destructor writes
 * one byte, which ends both the wait for connections and a delayed reply, then joins the thread
 * before closing the descriptors.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace TestSupport {
namespace {

// Tested before each read, so the buffer can grow one read past it, to 65536 + 16384 = 81920
// bytes.
constexpr std::size_t maxHeaderBytes = 64 * 1024;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // For "  ab " the first kept index is 2 and the last 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One accepted connection, plain or over TLS; reads and writes give up after a few seconds.
class Connection {
public:
    Connection(int fd, SSL_CTX* tls) : fd(fd) {
        // Set before the handshake so that SSL_accept is bound by it as well; a silent client
        // would otherwise hold up the single serving thread.
        const timeval patience{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        if (!tls) return;
        ssl = SSL_new(tls);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) { // the client did not trust us, or gave up
            // With ssl cleared, the destructor skips SSL_shutdown, which must not follow a failed
            // handshake, and just closes the socket.
            SSL_free(ssl);
            ssl = nullptr;
            broken = true;
        }
    }
    ~Connection() {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool usable() const { return !broken; }

    long read(char* buffer, std::size_t size) {
        if (ssl) return SSL_read(ssl, buffer, static_cast<int>(size));
        return static_cast<long>(recv(fd, buffer, size, 0));
    }

    // A single call may take just part of the bytes, so the loop drops what was sent and goes on
    // with the rest.
    void writeAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const long written = ssl ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()))
                                     : static_cast<long>(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
            if (written <= 0) return; // the client went away
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

private:
    int fd;
    SSL* ssl = nullptr;
    bool broken = false;
};

// Gives nothing when the client closes early, times out, sends too long a header or has no two
// spaces in its request line; answer then drops the connection unrecorded.
std::optional<RecordedRequest> readRequest(Connection& connection) {
    std::string data;
    char buffer[16384];
    std::size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > maxHeaderBytes) return std::nullopt;
        const long got = connection.read(buffer, sizeof buffer);
        if (got <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    RecordedRequest request;
    const std::string_view head(data.data(), headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is 6 - 3 - 1 = 2 characters from
    // index 4. Without any space, firstSpace + 1 wraps to 0 and this search fails too.
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos) return std::nullopt;
    request.method = requestLine.substr(0, firstSpace);
    request.path = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::size_t length = 0;
    // The head excludes the blank line, so its last header has no line break and ends the loop
    // with npos. In "GET / HTTP/1.1\r\nHost: a" lineEnd is 14, the header starts at 16, and its 7
    // characters run to the end.
    while (lineEnd != std::string_view::npos && lineEnd < head.size()) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? head.size() - start : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name(line.substr(0, colon));
        std::string value(trimmed(line.substr(colon + 1)));
        // Header names are compared without regard to case here, unlike in
        // RecordedRequest::header, so clients may spell this one as they like.
        if (strcasecmp(name.c_str(), "content-length") == 0) length = std::stoul(value);
        request.headers.emplace_back(std::move(name), std::move(value));
    }
    // The read that completed the header may have brought part of the body along; the loop fetches
    // what is still short of the announced length.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length) {
        const long got = connection.read(buffer, sizeof buffer);
        if (got <= 0) return std::nullopt;
        request.body.append(buffer, static_cast<std::size_t>(got));
    }
    return request;
}

std::string responseText(const CannedReply& reply) {
    std::string text = "HTTP/1.1 " + std::to_string(reply.status) + (reply.status == 200 ? " OK" : " Status") + "\r\n";
    for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
    if (reply.announceLength) text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    // Each connection carries a single exchange, and its closing also marks the end of a body sent
    // without a length.
    text += "Connection: close\r\n\r\n";
    return text;
}

} // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (headerName == name) return value;
    }
    return std::nullopt;
}

CannedReply CannedReply::json(std::string body, int status) {
    CannedReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = std::move(body);
    return reply;
}

struct LoopbackServer::State {
    Responder responder;
    SSL_CTX* tls = nullptr;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::uint16_t port = 0;
    mutable std::mutex lock;
    std::vector<RecordedRequest> requests;
    std::thread thread;

    // False when the server is told to stop before the time is up.
    bool pause(std::chrono::milliseconds time) const {
        // The pipe is polled but not read, so the stop byte stays there: after cutting a delay
        // short it also ends serve at its next poll.
        pollfd woken{wake[0], POLLIN, 0};
        return poll(&woken, 1, static_cast<int>(time.count())) == 0;
    }

    void answer(int fd) {
        Connection connection(fd, tls);
        if (!connection.usable()) return;
        auto request = readRequest(connection);
        if (!request) return;
        {
            // Recorded before the responder runs, so a client that has its reply can rely on
            // finding the request in the list. The lock is released first, which lets the
            // responder call requests() without a deadlock.
            const std::lock_guard guard(lock);
            requests.push_back(*request);
        }
        const CannedReply reply = responder(*request);
        if (reply.delay.count() > 0 && !pause(reply.delay)) return;
        // The delay comes first, so a reply can combine both: wait, then hang up.
        if (reply.hangUp) return;
        connection.writeAll(responseText(reply));
        connection.writeAll(reply.body);
    }

    void serve() {
        for (;;) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Checked before the listener, so a stop wins over connections still queued.
            if (fds[1].revents) return;
            // Close-on-exec keeps a child process started meanwhile from inheriting the socket and
            // holding the connection open.
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) answer(fd);
        }
    }
};

LoopbackServer::LoopbackServer(Responder responder, std::optional<TLS> tls) : state(std::make_unique<State>()) {
    // This applies to the whole process and stays in force. Plain sends pass MSG_NOSIGNAL as well,
    // but SSL_write takes no such flag.
    std::signal(SIGPIPE, SIG_IGN); // a client that hangs up mid-reply must not end the test
    state->responder = std::move(responder);
    if (tls) {
        state->tls = SSL_CTX_new(TLS_server_method());
        if (!state->tls || SSL_CTX_use_certificate_chain_file(state->tls, tls->certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(state->tls, tls->privateKey.c_str(), SSL_FILETYPE_PEM) != 1) {
            // The destructor does not run when the constructor throws, so the context is freed
            // here by hand; freeing a null one does nothing.
            SSL_CTX_free(state->tls);
            throw std::runtime_error("the test server's certificate could not be loaded");
        }
    }
    state->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which makes the system pick a free one; getsockname then reads back
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (state->listener < 0 || bind(state->listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(state->listener, 16) != 0 || getsockname(state->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(state->wake, O_CLOEXEC) != 0) {
        if (state->listener >= 0) close(state->listener);
        SSL_CTX_free(state->tls);
        throw std::runtime_error("the test server could not listen");
    }
    state->port = ntohs(address.sin_port);
    // Started last, when the socket already listens and the port is known; a client may connect at
    // once and waits in the queue until accepted.
    state->thread = std::thread([this] { state->serve(); });
}

LoopbackServer::~LoopbackServer() {
    const char stop = 1;
    (void)!write(state->wake[1], &stop, 1);
    // The thread uses the descriptors and the TLS context, so they may be released only after it
    // has ended.
    state->thread.join();
    close(state->listener);
    close(state->wake[0]);
    close(state->wake[1]);
    SSL_CTX_free(state->tls);
}

std::uint16_t LoopbackServer::port() const { return state->port; }

std::string LoopbackServer::url(std::string_view path, std::string_view host) const {
    return std::string(state->tls ? "https://" : "http://") + std::string(host) + ":" + std::to_string(state->port) +
           std::string(path);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    // Returns a copy made under the lock, as the serving thread may append meanwhile.
    const std::lock_guard guard(state->lock);
    return state->requests;
}

} // namespace TestSupport
