#pragma once

#include <filesystem>
#include <string>

namespace SelvoKit::Handoff {

// Whether files can be written in `folder`: false when its volume is mounted read-only; otherwise true, unless
// `test` asks to create an empty probe file there (removed at once) and that fails.
bool canWrite(const std::filesystem::path& folder, bool test);

// The probe's name: ".lumivex-write-test-" and a fresh random UUID in upper case.
std::string probeName();

} // namespace SelvoKit::Handoff
