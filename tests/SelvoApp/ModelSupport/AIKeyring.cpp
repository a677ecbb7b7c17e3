/*
 * Runs a private keyring below a temporary home and sorts its start-up trouble into a reason to
 * skip and a failure.
 */
#include "ModelSupport/AIKeyring.h"

#include "SelvoKit/AIKeyStore.h"

#include <cstdlib>

namespace ModelSupport {

AIKeyring::AIKeyring() : keyring(std::make_unique<TestSupport::PrivateKeyring>(home.path())) {}

std::string AIKeyring::skipReason() const {
    return keyring->busFailure().empty() ? std::string() : "no D-Bus session: " + keyring->busFailure();
}

// Meaningful only once skipReason() is empty, as without a bus the keyring cannot run either.
std::string AIKeyring::failure() const { return keyring->running() ? std::string() : keyring->keyringFailure(); }

void AIKeyring::stop() {
    keyring.reset();
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str(), 1);
}

void AIKeyring::clearKeys() const {
    for (const auto provider : SelvoKit::allAIProviders) SelvoKit::AIKeyStore::setKey(std::nullopt, provider);
}

} // namespace ModelSupport
