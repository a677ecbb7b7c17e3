#pragma once

#include <cstdint>
#include <vector>

namespace ByteKit {

using Bytes = std::vector<std::uint8_t>;

} // namespace ByteKit
