/*
 * Fills in a shot's details from the metadata of its files. readDetails opens the RAW file first
 * and then the rendered one, and each file supplies only what is still missing. Small typed
 * lookups treat an absent key and a value of another type alike, so a malformed entry counts as
 * unrecorded. Date text goes through strict parsing to seconds since 1970, while exposure values
 * are gathered from both files and turned into one line of text after the loop.
 */
#include "SelvoKit/ShotScanner.h"

#include "ByteKit/FileSource.h"
#include "SelvoKit/ExifReader.h"
#include "SelvoKit/ImageSize.h"
#include "SelvoKit/UnicodeText.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <memory>

namespace SelvoKit::ShotScanner {
namespace {

// The pointer leads into the dictionary and holds only as long as that entry does; null when the
// key is absent or its value is not text.
const std::string* text(const PropertyDictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : std::get_if<std::string>(&found->second);
}

// A real number; a whole number serves too.
std::optional<double> real(const PropertyDictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) return std::nullopt;
    if (const auto* value = std::get_if<double>(&found->second)) return *value;
    if (const auto* value = std::get_if<std::int64_t>(&found->second)) return static_cast<double>(*value);
    return std::nullopt;
}

// A lone integer comes back as a list of one, so callers handle both forms alike.
std::optional<std::vector<std::int64_t>> integers(const PropertyDictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) return std::nullopt;
    if (const auto* value = std::get_if<std::vector<std::int64_t>>(&found->second)) return *value;
    if (const auto* value = std::get_if<std::int64_t>(&found->second)) return std::vector<std::int64_t>{*value};
    return std::nullopt;
}

std::optional<std::int64_t> parsedInteger(std::string_view text) {
    // from_chars does not accept a leading plus sign.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12a", an empty text and a value beyond 64 bits all
    // give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number rounded to the nearest integer, halves away from zero; nothing when that is not a 64-bit integer.
std::optional<std::int64_t> rounded(double value) {
    const double nearest = std::round(value);
    // The upper bound is 2^63, itself one too large for the cast, hence >=. NaN would pass both
    // comparisons, so isfinite has to catch it.
    if (!std::isfinite(nearest) || nearest < -9.2233720368547748e18 || nearest >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<std::int64_t>(nearest);
}

std::string fixedOneDecimal(double value) {
    // Room for the longest result: the largest double has 309 digits before the point, and sign,
    // point and decimal add three more.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

std::string trimmedSpaces(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// The model alone when it starts with the maker's brand word ("Canon" / "Canon EOS R5"), else maker and model.
std::string cameraName(const PropertyDictionary& tiff, const std::string& model) {
    const std::string* makeText = text(tiff, "Make");
    const std::string make = trimmedSpaces(makeText ? *makeText : "");
    // Stands in for a blank maker, so that the prefix test below does not match every model, as an
    // empty brand would. The joined name is then trimmed to the model alone.
    std::string brand = "~";
    if (const auto start = make.find_first_not_of(' '); start != std::string::npos)
        brand = UnicodeText::lowerCased(make.substr(start, make.find(' ', start) - start));
    // Only the maker's first word counts: "ACME CORPORATION" with "Acme X1" gives "Acme X1", while
    // "ACME" with "X1" gives "ACME X1".
    if (UnicodeText::lowerCased(model).starts_with(brand)) return trimmedSpaces(model);
    return trimmedSpaces(make + " " + model);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // January and February count towards the year before, so a leap day falls at the very end of a
    // year and shifts no later month.
    year -= month <= 2;
    // Rounds down for negative years too: year -1 belongs to era -1, not 0, which keeps yearOfEra
    // within 0 to 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // Months run from March = 0, and (153 * m + 2) / 5 is the number of days before month m: 31
    // for April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 itself: era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, so 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct LocalTime {
    int year, month, day, hour, minute, second;
};

// "yyyy:MM:dd HH:mm:ss", each field in its range.
std::optional<LocalTime> parsedDateTime(std::string_view text) {
    if (text.size() != 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    const auto field = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        const auto piece = text.substr(at, length);
        // Refuses signs, which parsedInteger would take. With at most four digits left, parsing
        // cannot fail and the value fits an int.
        if (!allDigits(piece)) return std::nullopt;
        return static_cast<int>(*parsedInteger(piece));
    };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2), hour = field(11, 2),
               minute = field(14, 2), second = field(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    // The month is checked before it indexes the table. February has 29 days there, so a 29th in a
    // common year needs its own test. A blank "0000:00:00 00:00:00" fails on its month.
    if (*month < 1 || *month > 12 || *day < 1 || *day > monthDays[*month - 1] ||
        (*month == 2 && *day == 29 && !leap) || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return LocalTime{*year, *month, *day, *hour, *minute, *second};
}

std::int64_t secondsSinceEpoch(const LocalTime& time, std::optional<std::chrono::seconds> offset) {
    if (offset) {
        const std::int64_t days = daysFromCivil(time.year, static_cast<unsigned>(time.month),
                                                static_cast<unsigned>(time.day));
        // Local time minus its offset is UTC: 12:00 at +02:00 becomes 10:00.
        return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second - offset->count();
    }
    // Without an offset the time is read in the time zone of this process, so the same file can
    // give another instant on another machine.
    std::tm local{};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    // Negative leaves it to mktime to find out whether daylight saving time applied.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The values the exposure summary is made of.
constexpr const char* exposureKeys[] = {"ExposureTime", "FNumber", "ISOSpeedRatings", "FocalLength"};

// Adds each exposure value of `exif` that `values` lacks and that gives its piece of the summary.
void addExposureValues(const PropertyDictionary& exif, PropertyDictionary& values) {
    for (const char* key : exposureKeys) {
        const auto found = exif.find(key);
        // Passing the entry alone to exposure tests whether it is usable. An ISO of 0 is therefore
        // not kept, and the other file can still supply a real one.
        if (found != exif.end() && !values.contains(key) && exposure(PropertyDictionary{*found})) values.insert(*found);
    }
}

// Any failure to open becomes null, so readDetails can go on to the next file.
std::unique_ptr<ByteKit::FileSource> opened(const std::filesystem::path& file) {
    try {
        return std::make_unique<ByteKit::FileSource>(file.string());
    } catch (...) {
        return nullptr;
    }
}

} // namespace

std::optional<std::chrono::seconds> utcOffset(std::string_view iso8601Offset) {
    if (iso8601Offset.empty()) return std::nullopt;
    // Kept apart and applied to the sum, so that it covers the minutes too: "-05:30" is -(18000 +
    // 1800) = -19800 seconds.
    const std::int64_t sign = iso8601Offset.front() == '-' ? -1 : 1;
    std::vector<std::int64_t> numbers;
    std::string_view rest = iso8601Offset.substr(1); // the sign's place, skipped whatever it holds
    while (!rest.empty()) {
        // Without another colon the piece runs to the end of the text.
        const std::size_t colon = std::min(rest.find(':'), rest.size());
        if (colon > 0) {
            if (const auto number = parsedInteger(rest.substr(0, colon))) numbers.push_back(*number);
        }
        rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    // Hours and minutes are both required, so "Z" or "+05" gives nothing and date falls back to
    // local time.
    if (numbers.size() != 2) return std::nullopt;
    std::int64_t hours = 0, minutes = 0, total = 0;
    // The numbers can be as large as 64 bits allow, so each step is checked for overflow before
    // the range test.
    if (__builtin_mul_overflow(numbers[0], 3600, &hours) || __builtin_mul_overflow(numbers[1], 60, &minutes) ||
        __builtin_add_overflow(hours, minutes, &total) || __builtin_mul_overflow(total, sign, &total))
        return std::nullopt;
    if (total > 18 * 3600 || total < -18 * 3600) return std::nullopt;
    return std::chrono::seconds(total);
}

std::optional<std::chrono::system_clock::time_point> date(const PropertyDictionary& exif) {
    const std::string* original = text(exif, "DateTimeOriginal");
    if (!original) return std::nullopt;
    const auto local = parsedDateTime(*original);
    if (!local) return std::nullopt;
    const std::string* offsetText = text(exif, "OffsetTimeOriginal");
    const std::int64_t seconds = secondsSinceEpoch(*local, offsetText ? utcOffset(*offsetText) : std::nullopt);
    auto result = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    if (const std::string* subseconds = text(exif, "SubsecTimeOriginal"); subseconds && allDigits(*subseconds)) {
        double fraction = 0;
        // The digits are decimal places, not a count of milliseconds: "5" and "500" both mean half
        // a second.
        const std::string decimal = "0." + *subseconds;
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), fraction);
        result += std::chrono::round<std::chrono::system_clock::duration>(std::chrono::duration<double>(fraction));
    }
    return result;
}

std::optional<std::string> exposure(const PropertyDictionary& exif) {
    std::vector<std::string> pieces;
    if (const auto time = real(exif, "ExposureTime"); time && std::isfinite(*time) && *time > 0) {
        // From one second up the time is shown as a decimal, "2.0 s"; below that as a fraction, so
        // 0.004 gives "1/250 s".
        if (*time >= 1) {
            pieces.push_back(fixedOneDecimal(*time) + " s");
        } else if (const auto reciprocal = rounded(1 / *time)) {
            pieces.push_back("1/" + std::to_string(*reciprocal) + " s");
        }
    }
    if (const auto aperture = real(exif, "FNumber"); aperture && std::isfinite(*aperture) && *aperture > 0) {
        std::string printed = "f/" + fixedOneDecimal(*aperture);
        // Whole apertures lose their decimal: "f/8.0" becomes "f/8", while "f/2.8" stays.
        for (std::size_t at; (at = printed.find(".0")) != std::string::npos;) printed.erase(at, 2);
        pieces.push_back(printed);
    }
    // A sensitivity or focal length of 0 is a camera's way of leaving it unrecorded.
    if (const auto speeds = integers(exif, "ISOSpeedRatings"); speeds && !speeds->empty() && speeds->front() > 0)
        pieces.push_back("ISO " + std::to_string(speeds->front()));
    if (const auto focal = real(exif, "FocalLength")) {
        // Tested after rounding, so a length below 0.5 is left out rather than shown as "0 mm".
        if (const auto millimetres = rounded(*focal); millimetres && *millimetres > 0)
            pieces.push_back(std::to_string(*millimetres) + " mm");
    }
    if (pieces.empty()) return std::nullopt;
    // Absent values leave no gap: with all four the text reads "1/250 s · f/2.8 · ISO 100 · 50
    // mm".
    std::string joined = pieces.front();
    for (std::size_t i = 1; i < pieces.size(); ++i) joined += " \u00B7 " + pieces[i];
    return joined;
}

Shot readDetails(Shot shot) {
    // Summed afresh, so reading a shot again does not double its size. A file whose size cannot be
    // had adds nothing.
    shot.byteSize = 0;
    for (const auto& file : shot.files) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (!error) shot.byteSize += size;
    }

    // Each exposure value from the first file that records it: a RAW file may leave out what its twin has.
    PropertyDictionary exposureValues;
    // RAW comes first, so its values win wherever both files record one.
    for (const bool isRaw : {true, false}) {
        const auto file = isRaw ? shot.raw() : shot.rendered();
        if (!file) continue;
        const auto source = opened(*file);
        if (!source) continue;
        const auto read = ExifReader::read(*source);
        const auto size = isRaw ? ImageSize::raw(*source) : ImageSize::rendered(*source);
        // A file that gives neither metadata nor a size is passed over, but either one alone is
        // enough to go on.
        if (!read && !size) continue;
        const PhotoProperties properties = read.value_or(PhotoProperties{});

        if (!shot.captureDate) shot.captureDate = date(properties.exif);
        if (!shot.camera) {
            if (const std::string* model = text(properties.tiff, "Model")) shot.camera = cameraName(properties.tiff, *model);
        }
        if (!shot.lens) {
            const auto& lenses = properties.exif.contains("LensModel") ? properties.exif : properties.exifAux;
            if (const std::string* lens = text(lenses, "LensModel")) shot.lens = *lens;
        }
        // A width of 0 means not yet known. Orientation is taken in the same step, so that it
        // belongs to the file the size came from; if that file gave no size, the next one sets
        // both again.
        if (shot.width == 0) {
            shot.width = size ? size->width : 0;
            shot.height = size ? size->height : 0;
            const auto orientation = properties.orientation.value_or(1);
            shot.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
        }
        addExposureValues(properties.exif, exposureValues);
        // An exposure text the shot already has counts as complete, as it will not be replaced.
        const bool exposureComplete = shot.exposure || exposureValues.size() == std::size(exposureKeys);
        // Saves opening the second file. Lens and size are not part of the test, so their absence
        // alone does not cause another read.
        if (shot.captureDate && shot.camera && exposureComplete) break;
    }
    // Only now have both files had their say, so a time from one and an aperture from the other
    // can share the line.
    if (!shot.exposure) shot.exposure = exposure(exposureValues);
    return shot;
}

} // namespace SelvoKit::ShotScanner
