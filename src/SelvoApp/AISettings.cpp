/*
 * Reads and writes the choice of AI service and its settings in the user defaults, and builds a
 * ready client from them. Per-service values are stored under a prefix joined with the service's
 * id, so switching services leaves the others' settings in place. client() combines the stored
 * model with the key from the key store.
 */
#include "SelvoApp/AISettings.h"

#include "SelvoApp/UserDefaults.h"

#include "SelvoKit/AIKeyStore.h"

namespace SelvoApp::AISettings {
namespace {

using SelvoKit::AIProvider;

constexpr std::string_view providerKey = "AIProvider";

std::string keyOf(std::string_view prefix, AIProvider provider) {
    return std::string(prefix) + std::string(SelvoKit::AIProviders::id(provider));
}

} // namespace

AIProvider provider(const UserDefaults& defaults) {
    const auto stored = defaults.text(providerKey);
    // Stored text that matches no service gives nothing here and so falls back to the default
    // below.
    const auto chosen = stored ? SelvoKit::fromRaw<AIProvider>(*stored) : std::nullopt;
    return chosen.value_or(AIProvider::anthropic);
}

void setProvider(UserDefaults& defaults, AIProvider provider) {
    defaults.set(providerKey, std::string(SelvoKit::toRaw(provider)));
}

std::string storedModel(const UserDefaults& defaults, AIProvider provider) {
    return defaults.text(keyOf("AIModel.", provider)).value_or("");
}

void setStoredModel(UserDefaults& defaults, AIProvider provider, const std::string& model) {
    defaults.set(keyOf("AIModel.", provider), model);
}

std::string model(const UserDefaults& defaults, AIProvider provider) {
    auto stored = storedModel(defaults, provider);
    // The default is chosen on reading and never stored, so saving an empty name returns the
    // service to its default model.
    return stored.empty() ? std::string(SelvoKit::AIProviders::defaultModel(provider)) : stored;
}

bool consented(const UserDefaults& defaults, AIProvider provider) {
    return defaults.boolean(keyOf("AIConsent.", provider));
}

void setConsent(UserDefaults& defaults, bool consented, AIProvider provider) {
    defaults.set(keyOf("AIConsent.", provider), consented);
}

std::optional<SelvoKit::AIClient> client(const UserDefaults& defaults,
                                         const std::shared_ptr<SelvoKit::HTTPTransport>& transport) {
    return client(defaults, provider(defaults), transport);
}

std::optional<SelvoKit::AIClient> client(const UserDefaults& defaults, AIProvider chosen,
                                         const std::shared_ptr<SelvoKit::HTTPTransport>& transport) {
    const auto key = SelvoKit::AIKeyStore::key(chosen);
    if (!key || key->empty()) return std::nullopt;
    SelvoKit::AIClient made(chosen, model(defaults, chosen), *key);
    // A null transport leaves the client's own session in place.
    if (transport) made.session = transport;
    return made;
}

} // namespace SelvoApp::AISettings
