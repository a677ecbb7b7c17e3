/*
 * Maps each provider to one keyring item and passes reads, writes and removals to Keyring under
 * that item's service name; reading turns keyring errors into an absent key, while writing lets
 * them through.
 */
#include "SelvoKit/AIKeyStore.h"

#include "SelvoKit/Keyring.h"

#include <algorithm>
#include <stdexcept>

namespace SelvoKit::AIKeyStore {

// For openai this gives "com.orvessa.selvo.ai.openai"; a changed name would no longer find keys
// already stored.
std::string service(AIProvider provider) { return std::string(applicationID) + ".ai." + std::string(toRaw(provider)); }

std::string label(AIProvider provider) {
    return "Lumivex Selvo: " + std::string(AIProviders::company(provider)) + " API key";
}

bool isSendable(std::string_view key) {
    return std::none_of(key.begin(), key.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would wrongly count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::optional<std::string> key(AIProvider provider) {
    try {
        return Keyring::lookup(service(provider));
    } catch (const Keyring::KeyringError&) {
        return std::nullopt;
    }
}

void setKey(const std::optional<std::string>& key, AIProvider provider) {
    if (!key || key->empty()) {
        Keyring::clear(service(provider));
        return;
    }
    if (!isSendable(*key)) throw std::invalid_argument(std::string(unsendableKeyMessage));
    Keyring::store(service(provider), label(provider), *key);
}

} // namespace SelvoKit::AIKeyStore
