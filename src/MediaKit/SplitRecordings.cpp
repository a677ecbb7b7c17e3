// Finding the chapters of split GoPro and DJI recordings by their names.
#include "MediaKit/ClipJoin.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

namespace MediaKit::ClipJoin {
namespace {

// DJI cameras split a recording when a file reaches about 4 GB.
constexpr std::uint64_t djiSplitSize = 3'700'000'000;

// Only ASCII letters change, one byte for one byte, so the length stays the same and the bytes of
// longer UTF-8 characters pass through.
std::string upper(std::string_view name) {
    std::string result(name);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// Empty text passes too, so a caller that needs a digit must test for emptiness itself.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A signed decimal integer that is the whole text.
std::optional<int> decimal(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    // With one sign already removed, this refuses a second one, which from_chars would accept when
    // it is a minus: "+-5" gives nothing.
    if (text.empty() || !allDigits(text)) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits that overflow long long come back as an error here; the smaller range of int is
    // tested below.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

// Characters, not bytes, of UTF-8 text.
std::size_t characters(std::string_view text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the other bytes counts the
    // characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Empty pieces are dropped, so "DJI__0001" gives "DJI" and "0001". The views point into the
// caller's text, which must outlive them.
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const std::size_t cut = text.find('_');
        const std::string_view piece = text.substr(0, cut);
        if (!piece.empty()) result.push_back(piece);
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    return result;
}

} // namespace

// "GOPR0123.MP4" gives key "GP123" with order 0, and "GP010123.MP4" gives the same key with order
// 1, so the two meet in one recording. "GH020123.MP4" gives "GH123" with order 2.
std::optional<GoProChapter> goProChapter(std::string_view givenName) {
    const std::string name = upper(givenName);
    if (!name.ends_with(".MP4")) return std::nullopt;
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
    // Eight characters in eight bytes means each is a single byte, so the byte positions cut below
    // never split a character.
    if (characters(stem) != 8 || stem.size() != 8) return std::nullopt;
    if (stem.starts_with("GOPR"))
        if (const std::optional<int> number = decimal(stem.substr(4))) return GoProChapter{"GP" + std::to_string(*number), 0};
    // A "GOPR" name whose rest is no number also ends here, because "PR" are not digits.
    if (!allDigits(stem.substr(2))) return std::nullopt;
    const std::optional<int> chapter = decimal(stem.substr(2, 2));
    const std::optional<int> number = decimal(stem.substr(4));
    if (!chapter || !number) return std::nullopt;
    const std::string_view letters = stem.substr(0, 2);
    if (letters != "GH" && letters != "GX" && letters != "GP") return std::nullopt;
    // The letters stay in the key, so GH and GX files with the same number are never joined.
    return GoProChapter{std::string(letters) + std::to_string(*number), *chapter};
}

// "DJI_0042.MP4" gives 42. In the longer form, fourteen characters stand between the prefix and
// the number, and pieces after the number are ignored.
std::optional<int> djiNumber(std::string_view givenName) {
    const std::string name = upper(givenName);
    if (!name.starts_with("DJI_") || !(name.ends_with(".MP4") || name.ends_with(".MOV"))) return std::nullopt;
    const std::vector<std::string_view> parts = pieces(std::string_view(name).substr(0, name.size() - 4));
    if (parts.size() == 2 && characters(parts[1]) == 4) return decimal(parts[1]);
    if (parts.size() >= 3 && characters(parts[1]) == 14 && characters(parts[2]) == 4) return decimal(parts[2]);
    return std::nullopt;
}

// With files 7, 8, 9 and 10 of 4, 4, 1 and 1 GB, files 7 to 9 form one group: 9 is below the split
// size, so 10 starts a new run and, being alone, is left out.
std::vector<std::vector<std::size_t>> djiSplits(const std::vector<FileName>& files) {
    std::vector<std::pair<int, std::size_t>> numbered;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (const std::optional<int> number = djiNumber(files[i].name)) numbered.emplace_back(*number, i);
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::pair<int, std::size_t>> run;
    const auto emit = [&] {
        if (run.size() >= 2) {
            std::vector<std::size_t>& group = groups.emplace_back();
            for (const auto& entry : run) group.push_back(entry.second);
        }
        run.clear();
    };
    for (const auto& entry : numbered) {
        // The sum is widened so that the largest int cannot overflow. A repeated number is not one
        // higher, so it ends the run.
        const bool continues = !run.empty() && static_cast<long long>(entry.first) == run.back().first + 1LL &&
                               files[run.back().second].size >= djiSplitSize;
        if (!continues) emit();
        run.push_back(entry);
    }
    // No later file closes the last run, so it is emitted here.
    emit();
    return groups;
}

// The groups hold indexes into `files`, in playing order.
std::vector<std::vector<std::size_t>> splitRecordings(const std::vector<FileName>& files) {
    std::map<std::string, std::vector<std::pair<int, std::size_t>>> chapters;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (const std::optional<GoProChapter> chapter = goProChapter(files[i].name))
            chapters[chapter->key].emplace_back(chapter->order, i);

    std::vector<std::vector<std::size_t>> groups;
    for (auto& [key, entries] : chapters) {
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Orders 1, 2, 3 pass without a chapter 0. A gap or a repeated order drops the whole
        // recording, whereas djiSplits only starts a new run.
        bool consecutive = entries.size() >= 2;
        for (std::size_t i = 1; i < entries.size() && consecutive; ++i)
            consecutive = entries[i].first == entries[i - 1].first + 1;
        if (!consecutive) continue;
        std::vector<std::size_t>& group = groups.emplace_back();
        for (const auto& entry : entries) group.push_back(entry.second);
    }
    for (std::vector<std::size_t>& group : djiSplits(files)) groups.push_back(std::move(group));
    // The map yields its groups by key and the DJI groups follow; this orders them by the place of
    // their first chapter in the input.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
    return groups;
}

} // namespace MediaKit::ClipJoin
