#pragma once

#include "SelvoKit/Shot.h"

#include <string>
#include <vector>

namespace SelvoKit::Bursts {

// Runs of frames one camera took at most `gap` seconds apart, each frame measured from the one before it:
// the ids of each run of two or more, in capture order, the runs in the order of their first frames. Shots
// without a capture date belong to none; cameras match by exact text, two unknown cameras alike.
std::vector<std::vector<std::string>> group(const std::vector<Shot>& shots, double gap);

} // namespace SelvoKit::Bursts
