#pragma once

#include "support/TempDir.h"

#include <cstddef>
#include <filesystem>

namespace TestSupport {

// A small tmpfs mounted on a fresh folder for the life of the object, for tests of full or read-only volumes.
// Mounting needs root (or the capability): check `mounted()` and skip the test when it is false.
class ScratchVolume {
public:
    enum class Access { readWrite, readOnly };

    explicit ScratchVolume(std::size_t bytes, Access access = Access::readWrite);
    ~ScratchVolume();
    ScratchVolume(const ScratchVolume&) = delete;
    ScratchVolume& operator=(const ScratchVolume&) = delete;

    bool mounted() const { return isMounted; }
    const std::filesystem::path& path() const { return folder.path(); }

private:
    TempDir folder;
    bool isMounted = false;
};

} // namespace TestSupport
