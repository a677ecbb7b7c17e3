#pragma once

#include "SelvoKit/AIClient.h"
#include "SelvoKit/PreviewLoader.h"
#include "SelvoKit/Shot.h"

#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

// The previews an AI service is sent: JPEGs encoded from the pixels of upright cached previews, never a
// file's own JPEG bytes, so no metadata of the photo (location, serial numbers) goes along.
namespace SelvoKit::AIPreviews {

struct Labelled {
    std::vector<AIPhoto> photos;                           // in shot order
    std::unordered_map<std::string, std::string> shotIDs;  // label → shot id
};

// One photo per shot that yields a preview of at most `maxPixels`, labelled "P" + the shot's position
// counted from 1 (a shot without a preview leaves its number out), encoded at `quality`. Made on up to 8
// cores at once; stops making more once `stop` is requested.
Labelled make(const std::vector<Shot>& shots, PreviewLoader& previews, int maxPixels, int quality,
              std::stop_token stop = {});

} // namespace SelvoKit::AIPreviews
