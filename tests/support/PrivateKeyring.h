#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace TestSupport {

// A session bus of the test's own (dbus-run-session) with an unlocked gnome-keyring-daemon on it, whose files
// live under a folder of the test: the user's own keyring is never touched. While it runs, this process's
// DBUS_SESSION_BUS_ADDRESS points at it; destruction stops both and puts the old address back.
class PrivateKeyring {
public:
    explicit PrivateKeyring(const std::filesystem::path& home);
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    bool running() const { return pid > 0; }
    // Why it is not running: no session bus could be started, or the keyring did not start on it.
    const std::string& busFailure() const { return busFailure_; }
    const std::string& keyringFailure() const { return keyringFailure_; }

private:
    void stop();

    int pid = -1;
    int input = -1; // closing it ends the session
    std::optional<std::string> previousAddress;
    std::string busFailure_;
    std::string keyringFailure_;
};

} // namespace TestSupport
