#pragma once

#include "SelvoKit/AIProvider.h"

#include <optional>
#include <string>
#include <string_view>

// The user's API key of each AI service, one item per service in the desktop keyring and nowhere else.
// Nothing is cached: every call asks the keyring (see Keyring.h for threads and prompts).
namespace SelvoKit::AIKeyStore {

// The application's reverse-DNS id, the first part of every item's "service" attribute.
inline constexpr std::string_view applicationID = "com.orvessa.selvo";

inline constexpr std::string_view unsendableKeyMessage = "An API key can't contain line breaks or control characters.";

// The item's "service" attribute: the application id, ".ai." and the provider's id.
std::string service(AIProvider provider);

// The item's label as the keyring's own tools show it: fixed, nothing secret in it.
std::string label(AIProvider provider);

// True when the key can travel as a header value: no C0 control character (line breaks included), no DEL.
bool isSendable(std::string_view key);

// The stored key; absent when there is none, the keyring cannot be asked, or it is no valid UTF-8.
std::optional<std::string> key(AIProvider provider);

// Stores a key byte for byte, in one keyring call that replaces the old one; an absent or empty key removes
// it. Throws Keyring::KeyringError when the keyring is not there or refuses (the old key then stays), and
// std::invalid_argument with `unsendableKeyMessage` for a key that is not sendable (nothing is changed).
void setKey(const std::optional<std::string>& key, AIProvider provider);

} // namespace SelvoKit::AIKeyStore
