#pragma once

#include "SelvoKit/Hashing.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace SelvoKit {

// One photo as the user sees it: every file of the opened folder sharing one relative path without extension.
struct Shot {
    std::string id;                                 // relative path without extension, "/" between folders
    std::vector<std::filesystem::path> files;       // RAW files first; never empty
    std::optional<std::chrono::system_clock::time_point> captureDate;
    std::optional<std::string> camera;              // maker and model
    std::optional<std::string> lens;
    std::int64_t width = 0;                         // as stored, before orientation
    std::int64_t height = 0;
    std::int64_t orientation = 1;                   // EXIF orientation, 1 = upright
    std::optional<std::string> exposure;            // one-line summary
    std::uint64_t byteSize = 0;                     // all files together

    Shot(std::string id, std::vector<std::filesystem::path> files);

    std::optional<std::filesystem::path> raw() const;      // first RAW file
    std::optional<std::filesystem::path> rendered() const; // first JPEG, HEIC, PNG or TIFF
    std::filesystem::path displayFile() const;             // rendered, else the first file
    bool isPair() const { return raw() && rendered(); }
    std::string name() const;                              // last component of the id
    std::string kinds() const;                             // "CR3 + JPG"

    bool operator==(const Shot&) const = default;
};

} // namespace SelvoKit

template <>
struct std::hash<SelvoKit::Shot> {
    std::size_t operator()(const SelvoKit::Shot& shot) const noexcept {
        std::size_t seed = 0;
        SelvoKit::hashCombine(seed, shot.id);
        for (const auto& file : shot.files) seed ^= std::filesystem::hash_value(file) + (seed << 6);
        if (shot.captureDate) SelvoKit::hashCombine(seed, shot.captureDate->time_since_epoch().count());
        SelvoKit::hashCombine(seed, shot.camera);
        SelvoKit::hashCombine(seed, shot.lens);
        SelvoKit::hashCombine(seed, shot.width);
        SelvoKit::hashCombine(seed, shot.height);
        SelvoKit::hashCombine(seed, shot.orientation);
        SelvoKit::hashCombine(seed, shot.exposure);
        SelvoKit::hashCombine(seed, shot.byteSize);
        return seed;
    }
};
