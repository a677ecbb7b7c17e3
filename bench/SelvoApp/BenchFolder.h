#pragma once

#include "SelvoApp/SelvoModel.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Bench {

// Writes `pairs` RAW+JPEG shots (a stand-in RAW file and a small real JPEG each) into `folder`, spread over
// camera-like subfolders of 500 shots; returns their ids.
std::vector<std::string> writeShoot(const std::filesystem::path& folder, int pairs);

// Writes `count` 6000 × 4000 JPEGs (IMG_1000.JPG on) with gradients and grain, so they decode like photos rather
// than flat test patterns: four pictures, the others hard links to them.
void writePhotos(const std::filesystem::path& folder, int count);

// Runs the GUI thread's event loop until `done` holds.
void waitUntil(const std::function<bool()>& done);

// Opens the folder and waits until its scan and checks pass have ended.
void openAndSettle(SelvoApp::SelvoModel& model, const std::filesystem::path& folder);

// The model's standard services with defaults in memory and catalogs in `catalogs`.
SelvoApp::SelvoServices services(const std::filesystem::path& catalogs);

} // namespace Bench
