/*
 * Computes an RGB picture pixel by pixel from the seed, then compresses it in memory and writes it
 * to the given path. The seed sets both the noise sequence and the phase of the wave, so different
 * seeds give different pictures and a repeated seed gives the same one.
 */
#include "PhotoLikeJPEG.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

void writePhotoLikeJPEG(const std::filesystem::path& file, int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 4);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double wave = 35 * std::sin(x * 0.004 + seed) * std::cos(y * 0.006);
            // Integer division makes a checkerboard of 300 × 200 tiles: (0, 0) gives -30, (300, 0)
            // gives 30 and (300, 200) gives -30 again.
            const double edge = ((x / 300 + y / 200) % 2) ? 30 : -30;
            for (int c = 0; c < 3; ++c) {
                const double value = 70 + 90.0 * x / width + 40.0 * c * y / height + wave + edge + noise(random);
                rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
            }
        }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 92, 0) != 0)
        throw std::runtime_error("JPEG encoding failed");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
    tjFree(jpeg);
    tjDestroy(handle);
}
