#pragma once

#include "SelvoApp/DefaultsValue.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace SelvoApp {

// The application's typed settings: a persistent domain kept as JSON in one file (or only in memory), with an
// argument domain on top, made from "-Key value" pairs of the command line, whose values are texts and win over
// stored ones. Every change rewrites the file atomically. Safe to use from any thread.
class UserDefaults {
public:
    // Only in memory.
    explicit UserDefaults(const std::vector<std::string>& arguments = {});
    // Kept in `file`, read at once. A file that cannot be read whole is set aside beside itself (never-overwrite
    // name) before the first save replaces it.
    UserDefaults(std::filesystem::path file, const std::vector<std::string>& arguments);

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // "defaults.json" in the "Lumivex Selvo" folder of $XDG_CONFIG_HOME when that is absolute, else ~/.config.
    static std::filesystem::path standardFile();

    // The value of a key: the argument domain's, else the stored one.
    std::optional<DefaultsValue> object(std::string_view key) const;
    // The value given on the command line only.
    std::optional<DefaultsValue> argument(std::string_view key) const;

    // Typed readings of object(key): the value when it has that type, else nothing; boolean() is the Boolean
    // reading of DefaultsValue::readsTrue, false when absent.
    bool boolean(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;
    std::optional<DefaultsValue::Data> data(std::string_view key) const;

    // Changes the persistent domain and saves; returns the error of the save (the value stays set in memory).
    std::error_code set(std::string_view key, DefaultsValue value);
    std::error_code remove(std::string_view key);

private:
    using Domain = std::map<std::string, DefaultsValue, std::less<>>;

    std::error_code save();

    std::optional<std::filesystem::path> file;
    Domain arguments;
    mutable std::mutex lock;
    Domain stored;
    bool setAsideBeforeSaving = false;
};

} // namespace SelvoApp
