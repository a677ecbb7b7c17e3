#pragma once

#include "ModelSupport/FakeServices.h"
#include "ModelSupport/PhotoFolder.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoKit/DriveReader.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ModelSupport {

// A card as cameras and editors leave it, open and culled in a model with fake services:
//   "Day 1/IMG_0001" NEF + JPG, picked with 3 stars, beside the sidecar an editor wrote (2 stars, an exposure
//                    setting and the keyword "Wedding")
//   "Day 1/IMG_0002" NEF + JPG, rejected with 3 stars
//   "IMG_0003"       NEF + JPG, 4 stars and the red label
//   "IMG_0004"       NEF alone, not rated
//   "IMG_0005"       JPG alone, picked without stars
// The NEF files are small TIFF structures with camera tags, made by exiftool.
class HandoffCard {
public:
    // `adjust` changes the services before the model is made with them.
    explicit HandoffCard(const std::function<void(SelvoApp::SelvoServices&)>& adjust = {});

    // Runs the model's background work and what it posts until nothing is left.
    void settle() { fakes.tasks->settle(); }
    // Gives a shot a rating as a key press would, kept in the catalog.
    void rate(const std::string& id, const SelvoKit::Rating& rating);
    // The ids of the model's shots, in order.
    std::vector<std::string> shotIDs() const;

    std::filesystem::path path() const { return card.path(); }
    std::filesystem::path operator/(std::string_view relative) const { return card / relative; }

    TestSupport::TempDir catalogs;
    FakeServices fakes;
    SelvoApp::SelvoModel model;
    PhotoFolder card;
    TestSupport::TempDir elsewhere; // outside the card: destinations and sidecar folders
};

// Reads every copy back with its first byte changed, as a failing drive would.
SelvoKit::ReadBack failingReadBack();

// Every file below a folder, as paths relative to it with "/" between folders.
std::set<std::string> filesBelow(const std::filesystem::path& folder);

// Tags as exiftool reads them from a file ("XMP-xmp:Rating" → "3"); absent tags are left out.
std::map<std::string, std::string> exifTags(const std::filesystem::path& file, const std::vector<std::string>& names);

} // namespace ModelSupport
