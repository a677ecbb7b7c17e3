#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// Secrets in the desktop keyring (the Secret Service on the session bus), one item per service name, in the
// default collection. Every call asks the keyring afresh; safe from any thread. A locked keyring may show
// the desktop's unlock prompt while a call waits.
namespace SelvoKit::Keyring {

// The keyring could not be asked (`unavailable`: no session bus, or no Secret Service on it) or refused.
// what() is a sentence for the user.
class KeyringError : public std::runtime_error {
public:
    enum class Kind { unavailable, refused };

    KeyringError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The secret stored for `service` as UTF-8 text; absent when there is none or it is no valid UTF-8.
std::optional<std::string> lookup(const std::string& service);

// Stores `secret` for `service` in one call, replacing the secret it had.
void store(const std::string& service, const std::string& label, const std::string& secret);

// Removes the secret of `service`; nothing to remove is fine.
void clear(const std::string& service);

} // namespace SelvoKit::Keyring
