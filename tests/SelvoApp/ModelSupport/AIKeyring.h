#pragma once

#include "support/PrivateKeyring.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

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
