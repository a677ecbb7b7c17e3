#pragma once

#include <string>

namespace ByteKit {

// The C library's message for an error number (thread-safe, unlike strerror).
std::string systemMessage(int errorNumber);

} // namespace ByteKit
