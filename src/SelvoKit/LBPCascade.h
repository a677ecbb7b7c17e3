#pragma once

#include "SelvoKit/IntegralImage.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace SelvoKit {

// A boosted cascade of multi-block local binary pattern stumps, read from the XML that OpenCV's cascade trainer
// writes (stage type "BOOST", feature type "LBP"). It judges windows of one fixed size; larger objects are
// found by scaling the picture down.
class LBPCascade {
public:
    // Absent when the file cannot be read or does not hold such a cascade.
    static std::optional<LBPCascade> load(const std::filesystem::path& file);
    static std::optional<LBPCascade> parse(std::string_view xml);

    int windowWidth() const { return width; }
    int windowHeight() const { return height; }

    // Whether every stage accepts the window whose top-left corner is (x, y); false for one that does not fit.
    bool accepts(const IntegralImage& sums, int x, int y) const;

private:
    struct Block {
        int x = 0;
        int y = 0;
        int width = 0; // of one of the 3 × 3 blocks
        int height = 0;
    };
    struct Stump {
        int feature = 0;
        std::array<std::uint32_t, 8> codes{}; // the 256 patterns that take `inside`, one bit each
        float inside = 0;
        float outside = 0;
    };
    struct Stage {
        float threshold = 0;
        std::vector<Stump> stumps;
    };

    struct Reader; // fills a cascade from the XML

    LBPCascade() = default;

    int width = 0;
    int height = 0;
    std::vector<Block> features;
    std::vector<Stage> stages;
};

} // namespace SelvoKit
