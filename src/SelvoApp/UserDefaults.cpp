/*
 * Holds settings in two maps: one made from the command line at construction and left alone after
 * that, and one loaded from a JSON file. The typed readings go through object(), which asks the
 * arguments first and takes the lock only for the stored map. set() and remove() change the stored
 * map and write the whole file under that same lock, so the file follows the order of the changes.
 */
#include "SelvoApp/UserDefaults.h"

#include "ByteKit/AtomicFile.h"
#include "ByteKit/FreeName.h"

#include <QDir>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace SelvoApp {
namespace {

std::map<std::string, DefaultsValue, std::less<>> argumentDomain(const std::vector<std::string>& arguments) {
    std::map<std::string, DefaultsValue, std::less<>> domain;
    // Starts after the program's name and stops before the last argument, which has no value to
    // follow it. In "selvo -A 1 x -B -2", A becomes "1", x is passed over, and B becomes "-2",
    // since a value may itself begin with a dash.
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-') continue;
        // When a key is given twice, the later value wins.
        domain.insert_or_assign(argument.substr(1), DefaultsValue(arguments[i + 1]));
        // Steps over the value, so it is not read as the next key.
        ++i;
    }
    return domain;
}

std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Reaching the end of the file sets other flags than bad, so only a real read error gives up
    // the text.
    if (stream.bad()) return std::nullopt;
    return text;
}

} // namespace

UserDefaults::UserDefaults(const std::vector<std::string>& arguments) : arguments(argumentDomain(arguments)) {}

UserDefaults::UserDefaults(std::filesystem::path file, const std::vector<std::string>& arguments)
    : file(std::move(file)), arguments(argumentDomain(arguments)) {
    std::error_code error;
    // Goes through this->file because the parameter of the same name has been moved from. A
    // missing file is a plain empty start with nothing to set aside.
    if (!std::filesystem::exists(*this->file, error)) return;
    const auto text = readWhole(*this->file);
    // With exceptions turned off, malformed text parses to a discarded value, so unreadable and
    // broken files both end in the is_object test below, as does valid JSON of another kind, such
    // as a list.
    const auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
    if (!json.is_object()) {
        setAsideBeforeSaving = true;
        return;
    }
    for (const auto& [key, member] : json.items()) {
        try {
            stored.emplace(key, defaultsValueFromJSON(member));
        } catch (const nlohmann::json::exception&) {
            // The other members still load, but the next save would lose this one, so the file is
            // marked to be kept under another name.
            setAsideBeforeSaving = true;
        }
    }
}

std::filesystem::path UserDefaults::standardFile() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (configHome && std::filesystem::path(configHome).is_absolute()) {
        base = configHome;
    } else {
        base = std::filesystem::path(QDir::homePath().toStdString()) / ".config";
    }
    return base / "Lumivex Selvo" / "defaults.json";
}

std::optional<DefaultsValue> UserDefaults::object(std::string_view key) const {
    // Needs no lock, since the argument map does not change after construction.
    if (auto given = argument(key)) return given;
    std::lock_guard guard(lock);
    if (const auto found = stored.find(key); found != stored.end()) return found->second;
    return std::nullopt;
}

std::optional<DefaultsValue> UserDefaults::argument(std::string_view key) const {
    if (const auto found = arguments.find(key); found != arguments.end()) return found->second;
    return std::nullopt;
}

bool UserDefaults::boolean(std::string_view key) const {
    const auto value = object(key);
    return value && value->readsTrue();
}

std::optional<std::string> UserDefaults::text(std::string_view key) const {
    const auto value = object(key);
    if (!value || !value->text()) return std::nullopt;
    return *value->text();
}

std::optional<DefaultsValue::Data> UserDefaults::data(std::string_view key) const {
    const auto value = object(key);
    if (!value || !value->data()) return std::nullopt;
    return *value->data();
}

std::error_code UserDefaults::set(std::string_view key, DefaultsValue value) {
    std::lock_guard guard(lock);
    stored.insert_or_assign(std::string(key), std::move(value));
    return save();
}

std::error_code UserDefaults::remove(std::string_view key) {
    std::lock_guard guard(lock);
    // Removing an absent key changes nothing in memory, yet the file is still written.
    if (const auto found = stored.find(key); found != stored.end()) stored.erase(found);
    return save();
}

// Called with the lock held, so saves never overtake one another.
std::error_code UserDefaults::save() {
    // Settings held only in memory have nothing to write and report success.
    if (!file) return {};
    std::error_code error;
    std::filesystem::create_directories(file->parent_path(), error);
    if (setAsideBeforeSaving) {
        ByteKit::renameToFreeName(*file, *file, error);
        // The flag is still set here, so the unread file is not replaced and the next save tries
        // the rename again.
        if (error) return error;
        setAsideBeforeSaving = false;
    }
    auto json = nlohmann::json::object();
    for (const auto& [key, value] : stored) json[key] = value;
    // Bytes that are not valid UTF-8 are written as replacement characters; the default handler
    // would throw out of the save.
    const std::string text = json.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
    return ByteKit::writeAtomically(*file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

} // namespace SelvoApp
