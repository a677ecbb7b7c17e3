#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace SelvoKit {

// Base64 of `bytes` in the standard alphabet, padded with "=", on one line.
std::string base64(std::span<const std::uint8_t> bytes);

} // namespace SelvoKit
