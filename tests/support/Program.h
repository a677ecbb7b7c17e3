#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program could not be started or was killed by a signal
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs a program with the given arguments (no shell involved), optionally in a working folder, and waits for it.
ProgramResult runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder = {});

// The same for a program that must succeed: throws std::runtime_error ("<program> failed: <its errors>") unless
// it exits with 0.
ProgramResult runChecked(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder = {});

// True when the named program is on PATH.
bool hasProgram(const std::string& name);

} // namespace TestSupport
