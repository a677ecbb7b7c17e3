/*
 * Judges an address by having libcurl parse it and then comparing the parsed scheme and host, so
 * text hidden elsewhere in the address, such as a path, doesn't count.
 */
#include "SelvoKit/AIEndpoint.h"

#include <curl/curl.h>

#include <memory>
#include <optional>

namespace SelvoKit {
namespace {

using URL = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::optional<std::string> part(const URL& url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url.get(), which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string copy(text);
    // libcurl allocates the part, so it must be released with curl_free once copied.
    curl_free(text);
    return copy;
}

} // namespace

bool isAllowedAIEndpoint(const std::string& address) {
    URL url(curl_url(), curl_url_cleanup);
    // With no flags libcurl guesses no scheme, so "localhost/v1" is refused here.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return false;
    const auto scheme = part(url, CURLUPART_SCHEME);
    if (scheme == "https") return true;
    if (scheme != "http") return false;
    const auto host = part(url, CURLUPART_HOST);
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

} // namespace SelvoKit
