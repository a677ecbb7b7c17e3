#pragma once

#include "SelvoKit/Hashing.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace SelvoKit {

// The user's verdict on one shot. The empty rating (0 stars, no flag, no label) is stored nowhere.
struct Rating {
    enum class Flag { none, pick, reject };
    enum class Label { none, red, yellow, green, blue, purple };

    static constexpr std::array<Label, 6> allLabels{Label::none, Label::red,  Label::yellow,
                                                    Label::green, Label::blue, Label::purple};

    std::int64_t stars = 0;
    Flag flag = Flag::none;
    Label label = Label::none;

    bool isEmpty() const { return stars == 0 && flag == Flag::none && label == Label::none; }
    bool operator==(const Rating&) const = default;
};

// Shot id → rating; a shot without an entry reads as the empty rating.
using RatingsMap = std::unordered_map<std::string, Rating>;

// The rating of a shot in the map: its entry, else the empty rating.
Rating ratingOf(const RatingsMap& ratings, const std::string& shotID);

// Raw values of the enumerations: exact, case-sensitive.
std::string_view toRaw(Rating::Flag flag);
std::string_view toRaw(Rating::Label label);
template <class Enumeration>
std::optional<Enumeration> fromRaw(std::string_view raw);
template <>
std::optional<Rating::Flag> fromRaw<Rating::Flag>(std::string_view raw);
template <>
std::optional<Rating::Label> fromRaw<Rating::Label>(std::string_view raw);

// JSON: {"stars": integer, "flag": raw, "label": raw}; reading needs all three and throws on anything else.
// Stars read are clamped to 0 to 5, so a damaged or foreign file cannot carry a rating no key can give.
void to_json(nlohmann::json& json, const Rating& rating);
void from_json(const nlohmann::json& json, Rating& rating);

} // namespace SelvoKit

template <>
struct std::hash<SelvoKit::Rating> {
    std::size_t operator()(const SelvoKit::Rating& rating) const noexcept {
        std::size_t seed = 0;
        SelvoKit::hashCombine(seed, rating.stars);
        SelvoKit::hashCombine(seed, rating.flag);
        SelvoKit::hashCombine(seed, rating.label);
        return seed;
    }
};
