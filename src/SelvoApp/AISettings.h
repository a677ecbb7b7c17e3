#pragma once

#include "SelvoKit/AIClient.h"
#include "SelvoKit/AIProvider.h"

#include <optional>
#include <string>

namespace SelvoApp {
class UserDefaults;
}

// Where the Ask an AI set-up lives: the chosen service ("AIProvider"), each service's model name ("AIModel.<id>",
// empty for its default model) and whether previews may go to it ("AIConsent.<id>") in the user defaults; each
// service's key in the keyring (AIKeyStore). Nothing is cached: every call reads afresh.
namespace SelvoApp::AISettings {

// The stored service; `anthropic` when none or another text is stored.
SelvoKit::AIProvider provider(const UserDefaults& defaults);
void setProvider(UserDefaults& defaults, SelvoKit::AIProvider provider);

// The model name stored for a service, as stored; empty when there is none.
std::string storedModel(const UserDefaults& defaults, SelvoKit::AIProvider provider);
void setStoredModel(UserDefaults& defaults, SelvoKit::AIProvider provider, const std::string& model);
// The model to ask for: the stored name when it has a character, else the service's default model.
std::string model(const UserDefaults& defaults, SelvoKit::AIProvider provider);

bool consented(const UserDefaults& defaults, SelvoKit::AIProvider provider);
void setConsent(UserDefaults& defaults, bool consented, SelvoKit::AIProvider provider);

// The client of the chosen service with its stored key, sending through `transport` (the standard one when
// null); none when no key, or an empty one, is stored. Asks the keyring, which may block: not for the GUI thread.
std::optional<SelvoKit::AIClient> client(const UserDefaults& defaults,
                                         const std::shared_ptr<SelvoKit::HTTPTransport>& transport);
// The same for a given service.
std::optional<SelvoKit::AIClient> client(const UserDefaults& defaults, SelvoKit::AIProvider provider,
                                         const std::shared_ptr<SelvoKit::HTTPTransport>& transport);

} // namespace SelvoApp::AISettings
