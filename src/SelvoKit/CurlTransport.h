#pragma once

#include "SelvoKit/HTTPTransport.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace SelvoKit {

// HTTP and HTTPS through libcurl: certificates and host names always verified, redirects never followed,
// proxies taken from the environment as curl reads them. Nothing is logged.
class CurlTransport final : public HTTPTransport {
public:
    struct Options {
        // Certificate authorities to trust instead of the system's (a PEM file).
        std::optional<std::filesystem::path> certificateAuthorities;
    };

    explicit CurlTransport(Options options = {});

    HTTPResponse send(const HTTPRequest& request, std::stop_token stop) override;

    // The process-wide transport with the system's certificate authorities.
    static std::shared_ptr<HTTPTransport> standard();

private:
    Options options;
};

} // namespace SelvoKit
