#pragma once

#include <string>

namespace SelvoKit {

// True for an https address, or a plain http one on this computer's loopback interface ("127.0.0.1",
// "[::1]", "localhost"): nothing else may carry an API key.
bool isAllowedAIEndpoint(const std::string& address);

} // namespace SelvoKit
