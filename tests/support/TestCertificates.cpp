/*
 * Runs the openssl program to fill a folder with short-lived keys and certificates for TLS tests.
 * TestCertificates::make first creates the authority, then a self-signed pair, and then has
 * signedServer issue two server certificates, which need the authority's files to exist already.
 * Each step goes through run, and the first one that fails ends the work with its reason in the
 * caller's string.
 */
#include "support/TestCertificates.h"

#include "support/Program.h"

#include <fstream>
#include <vector>

namespace TestSupport {
namespace {

// "-nodes" leaves the private key unencrypted, so openssl asks for no passphrase.
const std::vector<std::string> ellipticKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

// Expects at least two arguments, as the second, the openssl subcommand, names the failed step: a
// bad request gives "req failed: " plus what openssl printed.
bool run(std::vector<std::string> arguments, const std::filesystem::path& folder, std::string& failure) {
    const auto result = runProgram(arguments, folder);
    if (result.exitCode == 0) return true;
    failure = arguments[1] + " failed: " + result.errors;
    return false;
}

// "openssl req" making a new elliptic-curve key, with the rest of the arguments.
std::vector<std::string> newKeyRequest(const std::vector<std::string>& rest) {
    std::vector<std::string> arguments{"openssl", "req"};
    arguments.insert(arguments.end(), ellipticKey.begin(), ellipticKey.end());
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

// A server key and a certificate for `names` (subjectAltName entries) signed by the authority in `folder`.
std::optional<CertifiedKey> signedServer(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& names, std::string& failure) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // openssl reads it through "-extfile".
    std::ofstream(folder / (name + ".ext")) << "subjectAltName=" << names
                                            << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    // File names are relative here because openssl runs inside the folder; the returned paths are
    // joined to it again.
    if (!run(newKeyRequest({"-new", "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name}), folder,
             failure))
        return std::nullopt;
    if (!run({"openssl", "x509", "-req", "-in", name + ".csr", "-CA", "authority.pem", "-CAkey", "authority.key",
              "-set_serial", "2", "-days", "2", "-extfile", name + ".ext", "-out", name + ".pem"},
             folder, failure))
        return std::nullopt;
    return CertifiedKey{folder / (name + ".pem"), folder / (name + ".key")};
}

} // namespace

std::optional<TestCertificates> TestCertificates::make(const std::filesystem::path& folder, std::string& failure) {
    // Checked up front because a program that cannot be started leaves no error text to report.
    if (!hasProgram("openssl")) {
        failure = "the openssl program is not installed";
        return std::nullopt;
    }
    if (!run(newKeyRequest({"-x509", "-keyout", "authority.key", "-out", "authority.pem", "-days", "2", "-subj", "/CN=Selvo Test Authority",
              "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}),
             folder, failure))
        return std::nullopt;
    if (!run(newKeyRequest({"-x509", "-keyout", "self-signed.key", "-out", "self-signed.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
              "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"}),
             folder, failure))
        return std::nullopt;
    auto loopback = signedServer(folder, "loopback", "IP:127.0.0.1,DNS:localhost", failure);
    // Attempted only if the loopback pair succeeded, so the first reason is kept and the single
    // check below covers both.
    auto otherHost = loopback ? signedServer(folder, "other-host", "DNS:elsewhere.example", failure) : std::nullopt;
    if (!otherHost) return std::nullopt;
    return TestCertificates{folder / "authority.pem", *loopback, *otherHost,
                            {folder / "self-signed.pem", folder / "self-signed.key"}};
}

} // namespace TestSupport
