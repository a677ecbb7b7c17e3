#pragma once

#include "SelvoKit/Rating.h"
#include "SelvoKit/Shot.h"

#include <string>
#include <unordered_map>
#include <vector>

// Steps of opening a folder that run off the GUI thread.
namespace SelvoApp::FolderScan {

// The ratings that existing XMP sidecars give the shots: for each shot, the first of its files (RAW first)
// whose sidecar yields a rating.
SelvoKit::RatingsMap sidecarRatings(const std::vector<SelvoKit::Shot>& shots);

// Shot id → 1-based number of its burst, in the order of the groups.
std::unordered_map<std::string, int> burstNumbers(const std::vector<std::vector<std::string>>& groups);

} // namespace SelvoApp::FolderScan
