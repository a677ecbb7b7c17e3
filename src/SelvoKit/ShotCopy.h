#pragma once

#include "ByteKit/TemporaryFile.h"
#include "SelvoKit/HandoffCopy.h"
#include "SelvoKit/LocationRemoval.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace SelvoKit::Handoff {

// One source file of a shot on its way to the destination.
struct CopySource {
    std::filesystem::path file;
    std::filesystem::path mirror;      // its place in the mirror of the shoot
    std::uint64_t size = 0;
    std::vector<BytePatch> patches;    // what removes its location; empty for a plain copy
};

// The files of one shot put in place together under one stem: at their mirror places when each is free or
// already holds the same bytes, else all of them under the first number free for every one.
class ShotCopy {
public:
    ShotCopy(std::vector<CopySource> sources, const ReadBack& readBack);

    // Puts the shot in place; throws as Handoff::copy does.
    void run();

    // After run: where each source now lies at the destination, and whether this call wrote it.
    const std::vector<std::filesystem::path>& targets() const { return placed; }
    bool wasWritten(std::size_t source) const { return written[source]; }

private:
    enum class AtMirror { free, same, different };

    AtMirror atMirror(const CopySource& source) const;
    void writeVerified(std::size_t source);
    bool land(const std::vector<std::size_t>& which, int firstNumber, bool onlyThatNumber);

    std::vector<CopySource> sources;
    const ReadBack& readBack;
    std::vector<std::unique_ptr<ByteKit::TemporaryFile>> temporaries;
    std::vector<std::filesystem::path> placed;
    std::vector<bool> written;
};

} // namespace SelvoKit::Handoff
