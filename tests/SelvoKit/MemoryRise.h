#pragma once

#include <cstddef>
#include <functional>
#include <optional>

// How much more memory a piece of work held at its peak than before it began, in bytes: the live heap under
// AddressSanitizer (whose quarantine keeps freed memory resident), else the resident set's high-water mark.
// Nothing where neither can be measured.
std::optional<std::size_t> memoryRise(const std::function<void()>& work);
