#pragma once

#include "SelvoKit/DriveReader.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Read-backs for the copy tests: the drive as it is, seen, damaged or gone.
namespace DriveReaders {

// Reads back from the drive, noting the name of every file opened.
SelvoKit::ReadBack noting(std::vector<std::string>& names);

// Reads back from the drive, but the n-th file opened (counted from 1) gives one byte changed, as a failing
// drive would.
SelvoKit::ReadBack damagingFile(int n);

// Every read fails, as on a card pulled out.
SelvoKit::ReadBack failing();

} // namespace DriveReaders
