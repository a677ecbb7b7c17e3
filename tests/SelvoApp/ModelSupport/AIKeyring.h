#pragma once

#include "support/PrivateKeyring.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

// At the start of a Qt test (QTest) that needs the keyring: skips it where no session bus can be started, fails it where
// the keyring did not start on one, and leaves no AI key stored.
#define SELVO_NEEDS_AI_KEYRING(keyring)                                                                               \
    do {                                                                                                              \
        if (const auto why = (keyring).skipReason(); !why.empty()) QSKIP(why.c_str());                               \
        QVERIFY2((keyring).failure().empty(), (keyring).failure().c_str());                                          \
        (keyring).clearKeys();                                                                                        \
    } while (false)

namespace ModelSupport {

// A keyring of the test program's own (never the user's), for the AI keys.
class AIKeyring {
public:
    AIKeyring();

    // Before each test: why it cannot run ("no D-Bus session: …"), or empty once the keyring runs and holds no AI
    // key. A keyring that did not start on a working bus is a failure, reported in `failure`.
    std::string skipReason() const;
    std::string failure() const;
    void clearKeys() const;
    // Ends the keyring and leaves the session bus address pointing where no bus listens.
    void stop();

private:
    TestSupport::TempDir home;
    std::unique_ptr<TestSupport::PrivateKeyring> keyring;
};

} // namespace ModelSupport
