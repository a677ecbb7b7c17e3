#pragma once

#include "SelvoApp/SelvoModel.h"

#include <filesystem>

namespace Bench {

// Writes `pairs` RAW+JPEG shots (a stand-in RAW file and a small real JPEG each) into `folder`, spread over
// camera-like subfolders of 500 shots.
void writeShoot(const std::filesystem::path& folder, int pairs);

// Runs the GUI thread's event loop until `done` holds.
void waitUntil(const std::function<bool()>& done);

// The model's standard services with defaults in memory and catalogs in `catalogs`.
SelvoApp::SelvoServices services(const std::filesystem::path& catalogs);

} // namespace Bench
