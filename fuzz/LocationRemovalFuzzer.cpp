// Finds the patches that take the location out of the input as a JPEG or HEIC file, checks that they stay
// within it, in order and apart, and that the patched file carries no location any more.

#include "ByteKit/MemorySource.h"
#include "SelvoKit/LocationRemoval.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using SelvoKit::LocationRemoval::patches;
    ByteKit::Bytes file(bytes, bytes + size);
    const auto found = patches(ByteKit::MemorySource(file));
    if (!found || found->empty()) return 0;
    std::uint64_t end = 0;
    for (const auto& patch : *found) {
        if (patch.offset < end || patch.bytes.empty() || patch.bytes.size() > size - patch.offset) __builtin_trap();
        end = patch.offset + patch.bytes.size();
        std::copy(patch.bytes.begin(), patch.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(patch.offset));
    }
    const auto again = patches(ByteKit::MemorySource(file));
    if (again && !again->empty()) __builtin_trap();
    return 0;
}
