#pragma once

#include "SelvoKit/DriveReader.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Read-backs for the copy tests: the drive as it is, seen, damaged or gone.
namespace DriveReaders {

// Reads back from the drive, noting the name of every file opened (copies are read back on threads of their
// own, so in no particular order).
SelvoKit::ReadBack noting(std::vector<std::string>& names);

// Reads back from the drive, but the copy of the file `name` (its hidden temporary ".name.XXXXXX") comes back
// with one byte changed, as from a failing drive.
SelvoKit::ReadBack damagingCopyOf(const std::string& name);

// Every read fails, as on a card pulled out.
SelvoKit::ReadBack failing();

} // namespace DriveReaders
