#pragma once

#include "SelvoKit/Image.h"

#include <filesystem>
#include <vector>

// Photos with faces for the checks benchmarks.
namespace FacePictures {

// Every JPEG of a folder decoded, in name order.
std::vector<SelvoKit::Image> decodedFolder(const std::filesystem::path& folder);

SelvoKit::Image copied(const SelvoKit::Image& image);

// `image` scaled (bilinear, up or down) to `height` pixels high, proportions kept.
SelvoKit::Image scaledToHeight(const SelvoKit::Image& image, int height);

// `face` scaled to `faceHeight` pixels high, set at the centre of a `width` × `height` frame of even grey.
SelvoKit::Image framed(const SelvoKit::Image& face, int faceHeight, int width, int height);

} // namespace FacePictures
