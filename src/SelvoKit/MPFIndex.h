#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The index of a multi-picture file (an APP2 "MPF" segment of its first JPEG): where its other pictures lie.
namespace SelvoKit::MPFIndex {

// The body of an APP2 segment that starts with "MPF" and a zero byte.
bool isIndex(std::span<const std::uint8_t> body);

// The offsets of the pictures after the first, counted from the start of the body, in the order listed.
// Nothing when the body holds no readable MP entry list.
std::optional<std::vector<std::uint64_t>> otherPictures(std::span<const std::uint8_t> body);

} // namespace SelvoKit::MPFIndex
