#pragma once

#include "ByteKit/Bytes.h"

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace SelvoApp {

// One value of the user defaults: a Boolean, an integer, a real number, a text, data, a list or a dictionary.
// Each keeps its own type across a save and a reload.
class DefaultsValue {
public:
    using Data = ByteKit::Bytes;
    using List = std::vector<DefaultsValue>;
    using Dictionary = std::map<std::string, DefaultsValue>;

    DefaultsValue(bool value) : storage(value) {}
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool>)
    DefaultsValue(Integer value) : storage(static_cast<std::int64_t>(value)) {}
    DefaultsValue(double value) : storage(value) {}
    DefaultsValue(std::string value) : storage(std::move(value)) {}
    DefaultsValue(const char* value) : storage(std::string(value)) {}
    DefaultsValue(Data value) : storage(std::move(value)) {}
    DefaultsValue(List value) : storage(std::move(value)) {}
    DefaultsValue(Dictionary value) : storage(std::move(value)) {}

    // The value when it has that type, else nothing.
    const bool* boolean() const { return std::get_if<bool>(&storage); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage); }
    const double* real() const { return std::get_if<double>(&storage); }
    const std::string* text() const { return std::get_if<std::string>(&storage); }
    const Data* data() const { return std::get_if<Data>(&storage); }
    const List* list() const { return std::get_if<List>(&storage); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage); }

    // The defaults' Boolean reading: a Boolean as it is; a number when not 0; a text reading "yes" or "true" in
    // any letter case, or starting with a whole number that is not 0 ("1", "-2"); anything else is false.
    bool readsTrue() const;

    bool operator==(const DefaultsValue&) const = default;

private:
    std::variant<bool, std::int64_t, double, std::string, Data, List, Dictionary> storage;

    friend void to_json(nlohmann::json& json, const DefaultsValue& value);
};

// JSON form: a one-member object naming the type, {"boolean": true}, {"integer": 3}, {"real": 0.5},
// {"text": "…"}, {"data": "base64"}, {"list": [values]}, {"dictionary": {"key": value}}.
// Reading throws nlohmann::json::exception on anything else (a real that is not finite, an integer out of range,
// data that is not base64).
void to_json(nlohmann::json& json, const DefaultsValue& value);
DefaultsValue defaultsValueFromJSON(const nlohmann::json& json);

} // namespace SelvoApp
