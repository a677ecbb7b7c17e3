/*
 * Turns the shots and burst groups of a folder into lookup tables keyed by shot id; neither
 * function keeps state between calls.
 */
#include "SelvoApp/FolderScan.h"

#include "SelvoKit/XMPSidecar.h"

namespace SelvoApp::FolderScan {

SelvoKit::RatingsMap sidecarRatings(const std::vector<SelvoKit::Shot>& shots) {
    SelvoKit::RatingsMap found;
    for (const auto& shot : shots) {
        for (const auto& file : shot.files) {
            if (auto rating = SelvoKit::XMPSidecar::read(SelvoKit::XMPSidecar::url(file))) {
                found.emplace(shot.id, *rating);
                // A shot gets one entry at most, and its remaining files are not looked at.
                break;
            }
        }
    }
    return found;
}

std::unordered_map<std::string, int> burstNumbers(const std::vector<std::vector<std::string>>& groups) {
    std::unordered_map<std::string, int> numbers;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        // Group index 0 gives burst 1; an id that stands in two groups keeps the later number.
        for (const auto& id : groups[k]) numbers[id] = static_cast<int>(k) + 1;
    }
    return numbers;
}

} // namespace SelvoApp::FolderScan
