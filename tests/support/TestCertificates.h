#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace TestSupport {

// A certificate and its private key, PEM files.
struct CertifiedKey {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
};

// Certificates made with the openssl program for one test: an authority, and servers on 127.0.0.1.
struct TestCertificates {
    std::filesystem::path authority; // trust this one
    CertifiedKey loopback;           // signed by the authority for 127.0.0.1 and localhost
    CertifiedKey otherHost;          // signed by the authority for elsewhere.example only
    CertifiedKey selfSigned;         // for 127.0.0.1, signed by nobody the client trusts

    // Made in `folder`; absent, with the reason in `failure`, when openssl cannot make them.
    static std::optional<TestCertificates> make(const std::filesystem::path& folder, std::string& failure);
};

} // namespace TestSupport
