#pragma once

#include "ByteKit/TemporaryFile.h"
#include "SelvoKit/DriveReader.h"
#include "SelvoKit/LocationRemoval.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <vector>

namespace SelvoKit::Handoff {

// One source file of a shot on its way to the destination.
struct CopySource {
    std::filesystem::path file;
    std::filesystem::path mirror;   // its place in the mirror of the shoot
    std::uint64_t size = 0;
    std::vector<BytePatch> patches; // what removes its location; empty for a plain copy
    bool locationKept = false;      // its location could not be removed
};

// The files of one shot put in place together under one stem: at their mirror places when each is free or
// already holds the same bytes, else all of them under the first number free for every one. Two steps, so
// that the copies of the next shots are written while these are flushed and read back.
class ShotCopy {
public:
    ShotCopy(std::vector<CopySource> sources, const ReadBack& readBack);

    // Looks at the places and writes the copies needed under hidden names; each is then flushed and read back
    // in the background. Throws as Handoff::copy does.
    void prepare();
    // The copies written, being checked.
    std::size_t copies() const;
    // Waits for the checks and gives the copies their names. Throws as Handoff::copy does.
    void land();

    const std::vector<CopySource>& sources() const { return files; }
    // After land: where each source now lies at the destination, whether this copy wrote it, and the folders
    // that gained names.
    const std::filesystem::path& target(std::size_t source) const { return placed[source]; }
    bool wasWritten(std::size_t source) const { return written[source]; }
    const std::set<std::filesystem::path>& folders() const { return named; }

private:
    enum class AtMirror { free, same, different };

    AtMirror atMirror(const CopySource& source) const;
    void writeChecked(std::size_t source);
    void confirm(const std::vector<std::size_t>& which);
    bool landAt(const std::vector<std::size_t>& which, int firstNumber, bool onlyThatNumber);

    std::vector<CopySource> files;
    const ReadBack& readBack;
    std::vector<AtMirror> found;
    std::vector<std::unique_ptr<ByteKit::TemporaryFile>> temporaries;
    std::vector<std::future<bool>> checks; // after the files they check, so that they end first
    std::vector<std::filesystem::path> placed;
    std::vector<bool> written;
    std::set<std::filesystem::path> named;
};

} // namespace SelvoKit::Handoff
