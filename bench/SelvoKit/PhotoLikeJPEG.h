#pragma once

#include <filesystem>

// Gradients, waves, hard edges and sensor-like noise, compressed as a camera would (quality 92, 4:2:0).
void writePhotoLikeJPEG(const std::filesystem::path& file, int width, int height, unsigned seed);
