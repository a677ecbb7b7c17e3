/*
 * Sends one HTTP POST per call through libcurl and returns status, headers and body, or throws a
 * TransportError. Each call sets up its own handle; while the transfer runs, curl calls back into
 * the functions below, which share one Transfer through their context pointer. They steer curl by
 * their return values, and the sending method then turns curl's result into an error kind. An HTTP
 * status such as 404 is a normal response, not an error.
 */
#include "SelvoKit/CurlTransport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string_view>

namespace SelvoKit {
namespace {

// Global initialisation is not thread-safe in every libcurl build, so one thread runs it while
// others wait.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of a single transfer; it refers to the caller's request, which has to outlive it.
struct Transfer {
    const HTTPRequest& request;
    std::stop_token stop;
    HTTPResponse response;
    bool tooLarge = false;
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    // Subtracting cannot wrap, as the body never grows past the limit. With a limit of 100 and 90
    // bytes held, 10 more fit and 11 end the transfer.
    if (length > transfer.request.maxResponseBytes - transfer.response.body.size()) {
        transfer.tooLarge = true;
        return 0; // ends the transfer
    }
    transfer.response.body.append(data, length);
    return length;
}

std::string_view trimmedField(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Header lines of the response; a new status line (an interim response) starts the list again.
std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* context) {
    auto& headers = static_cast<Transfer*>(context)->response.headers;
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        // Split at the first colon, so "X: a:b" keeps "a:b" as its value.
        headers.push_back({std::string(trimmedField(line.substr(0, colon))),
                           std::string(trimmedField(line.substr(colon + 1)))});
    }
    // Any other number would make curl abort. Lines without a colon, such as the blank one that
    // ends the headers, are passed over.
    return size * count;
}

// curl calls this also while no data moves, so a stop request is noticed even when the server is
// silent.
int checkStop(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(context)->stop.stop_requested() ? 1 : 0; // non-zero aborts
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

HeaderList headerList(const std::vector<HTTPHeader>& headers) {
    HeaderList list(nullptr, curl_slist_free_all);
    const auto add = [&list](const std::string& line) {
        // On failure the old list stays intact and owned. On success it has become part of the
        // extended one, so ownership is released before the reset, which would otherwise free it.
        curl_slist* extended = curl_slist_append(list.get(), line.c_str());
        if (!extended) throw std::bad_alloc();
        list.release();
        list.reset(extended);
    };
    for (const auto& header : headers) {
        // curl drops a header with nothing but blanks after its colon; "name;" sends it empty.
        const bool blank = trimmedField(header.value).empty();
        add(blank ? header.name + ";" : header.name + ": " + header.value);
    }
    add("Expect:"); // no 100-continue round trip before the body
    return list;
}

} // namespace

CurlTransport::CurlTransport(Options options) : options(std::move(options)) { initialiseOnce(); }

HTTPResponse CurlTransport::send(const HTTPRequest& request, std::stop_token stop) {
    Easy easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) throw TransportError(TransportError::Kind::failed, "The network library could not be started.");
    // curl keeps mere pointers to these headers, the transfer, the error buffer and the request
    // body, so all of them must live until the transfer has ended.
    const HeaderList headers = headerList(request.headers);
    Transfer transfer{request, std::move(stop), {}};
    char errors[CURL_ERROR_SIZE] = {};
    const long seconds = static_cast<long>(request.timeout.count());

    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errors);
    // Keeps curl from using signals for its timeouts, which would not work with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as a response with its 3xx status, so headers and body are not sent on
    // to another address.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (options.certificateAuthorities) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.certificateAuthorities->c_str());
    }
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, seconds);
    // There is no limit on the whole transfer, only on connecting and on stalling below 1 byte per
    // second. With 60 seconds, a slow download of ten minutes still completes.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE); // our headers never go to a proxy
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    // The explicit size lets a body contain zero bytes; without it curl would measure the body as
    // a C string.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // Refuses a response whose announced length is over the limit; receiveBody counts the bytes
    // when none is announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    // curl calls the progress function only when this option is off.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkStop);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_ABORTED_BY_CALLBACK) {
        throw TransportError(TransportError::Kind::cancelled, "The transfer was cancelled.");
    }
    // Must come before the general test: when receiveBody ends the transfer, curl reports a mere
    // write error.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        throw TransportError(TransportError::Kind::tooLarge, "The response was too large.");
    }
    if (result != CURLE_OK) {
        // curl does not fill the buffer for every error, hence the general text as a fallback.
        throw TransportError(TransportError::Kind::failed, errors[0] ? std::string(errors) : curl_easy_strerror(result));
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.status = static_cast<int>(status);
    // A member is not moved implicitly on return; without the move the body would be copied.
    return std::move(transfer.response);
}

std::shared_ptr<HTTPTransport> CurlTransport::standard() {
    // Built on first use, which the language makes thread-safe, and shared by all callers from
    // then on.
    static const auto transport = std::make_shared<CurlTransport>();
    return transport;
}

} // namespace SelvoKit
