#pragma once

#include "SelvoKit/DriveReader.h"
#include "SelvoKit/HandoffPaths.h"
#include "SelvoKit/Shot.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace SelvoKit::Handoff {

// What a verified copy did.
struct CopyResult {
    std::int64_t files = 0;           // files written: verified copies, location removed or not
    std::uint64_t bytes = 0;          // the sources' sizes of the copies written unchanged
    std::int64_t alreadyThere = 0;    // sources whose bytes already stood at their place
    std::int64_t locationRemoved = 0; // copies written without the GPS location the source carried
    std::int64_t locationKept = 0;    // JPEG and HEIC sources whose location could not be removed
    Placements placed;                // every source → the file at the destination that holds it

    bool operator==(const CopyResult&) const = default;
};

// The JPEG, HEIC and HEIF extensions (lower case) whose copies can leave the location out.
bool removesLocation(const std::filesystem::path& file);

// Copies the shots' files and their existing sidecars into `destination`, mirroring the folders below `root`.
// Nothing is ever replaced: a place that holds the same bytes counts as already there; otherwise every file of
// the shot goes under the first free number its files share ("IMG_0042 2.CR3", "IMG_0042 2.JPG",
// "IMG_0042 2.xmp"). Each copy is written to a hidden temporary file beside its place, hashed as written, read
// back from the drive through `readBack` (uncachedReader unless given) and compared, and flushed (fsync, several
// copies at once) before it takes its name, so a copy that fails leaves nothing under a real name. With
// `removeLocation`, JPEG and HEIC copies leave out the GPS location the source carries. `progress` gets the
// fraction of bytes done after each file. Throws Failure (destinationInsideShoot before anything is written,
// verifyFailed), ByteKit::DeviceError for a source and std::system_error for the destination; the copies checked
// before the error take their names.
CopyResult copy(const std::vector<Shot>& shots, const std::filesystem::path& root,
                const std::filesystem::path& destination, bool removeLocation,
                const std::function<void(double)>& progress = {}, const ReadBack& readBack = {});

} // namespace SelvoKit::Handoff
