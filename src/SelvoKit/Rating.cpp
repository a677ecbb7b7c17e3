/*
 * Looks ratings up by shot and converts them to and from JSON. Flags and labels travel as text
 * through two tables indexed by enumerator value: writing indexes a table, reading searches it.
 * Input that does not fit ends in a JSON exception rather than a default rating.
 */
#include "SelvoKit/Rating.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace SelvoKit {
namespace {

// Position in the table is the enumerator's value, so both tables must keep the order in which
// Rating declares its enumerators; a reordering there would silently change what is written.
constexpr std::array<std::string_view, 3> flagRaws{"none", "pick", "reject"};
constexpr std::array<std::string_view, 6> labelRaws{"", "Red", "Yellow", "Green", "Blue", "Purple"};

template <class Enumeration, std::size_t N>
std::optional<Enumeration> lookUp(const std::array<std::string_view, N>& raws, std::string_view raw) {
    // The index of the match becomes the enumerator: "reject" sits at 2 among the flags and so
    // gives Flag::reject.
    for (std::size_t i = 0; i < N; ++i) {
        if (raws[i] == raw) return static_cast<Enumeration>(i);
    }
    return std::nullopt;
}

// Throws the library's own type error, so a caller catching nlohmann::json::exception also gets
// the out_of_range that at() throws for a missing member.
[[noreturn]] void reject(const nlohmann::json& json, const std::string& why) {
    throw nlohmann::json::type_error::create(302, "rating: " + why, &json);
}

template <class Enumeration>
Enumeration decodeRaw(const nlohmann::json& json, const char* member) {
    const auto& value = json.at(member);
    if (!value.is_string()) reject(json, std::string(member) + " is not text");
    const auto decoded = fromRaw<Enumeration>(value.get_ref<const std::string&>());
    if (!decoded) reject(json, std::string(member) + " has an unknown value");
    return *decoded;
}

} // namespace

Rating ratingOf(const RatingsMap& ratings, const std::string& shotID) {
    const auto found = ratings.find(shotID);
    return found == ratings.end() ? Rating{} : found->second;
}

std::string_view toRaw(Rating::Flag flag) { return flagRaws[static_cast<std::size_t>(flag)]; }

std::string_view toRaw(Rating::Label label) { return labelRaws[static_cast<std::size_t>(label)]; }

template <>
std::optional<Rating::Flag> fromRaw<Rating::Flag>(std::string_view raw) {
    return lookUp<Rating::Flag>(flagRaws, raw);
}

template <>
std::optional<Rating::Label> fromRaw<Rating::Label>(std::string_view raw) {
    return lookUp<Rating::Label>(labelRaws, raw);
}

void to_json(nlohmann::json& json, const Rating& rating) {
    json = {{"stars", rating.stars}, {"flag", toRaw(rating.flag)}, {"label", toRaw(rating.label)}};
}

void from_json(const nlohmann::json& json, Rating& rating) {
    if (!json.is_object()) reject(json, "not an object");
    const auto& stars = json.at("stars");
    // A float would be truncated; integers outside 0 to 5 are clamped (an unsigned one is read as such so
    // that a value above the signed range cannot wrap).
    if (!stars.is_number_integer()) reject(json, "stars is not an integer");
    Rating decoded;
    // For example, 9 becomes 5 and -2 becomes 0.
    decoded.stars = stars.is_number_unsigned()
                        ? static_cast<std::int64_t>(std::min<std::uint64_t>(stars.get<std::uint64_t>(), 5))
                        : std::clamp<std::int64_t>(stars.get<std::int64_t>(), 0, 5);
    decoded.flag = decodeRaw<Rating::Flag>(json, "flag");
    decoded.label = decodeRaw<Rating::Label>(json, "label");
    // Assigned only after all three members have passed, so a throw leaves the caller's rating as
    // it was.
    rating = decoded;
}

} // namespace SelvoKit
