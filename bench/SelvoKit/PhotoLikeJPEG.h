#pragma once

#include <filesystem>

// A 24-megapixel camera frame.
inline constexpr int cameraWidth = 6000;
inline constexpr int cameraHeight = 4000;

// Gradients, waves, hard edges and sensor-like noise, compressed as a camera would (quality 92, 4:2:0).
void writePhotoLikeJPEG(const std::filesystem::path& file, int width, int height, unsigned seed);
