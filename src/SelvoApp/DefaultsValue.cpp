/*
 * Converts defaults values to and from their typed JSON form and gives them a Boolean reading.
 * Writing visits the stored alternative; reading looks at the single member's name and checks its
 * content before building the value. Lists and dictionaries recurse in both directions, so an
 * error deep inside a nested value rejects the whole one.
 */
#include "SelvoApp/DefaultsValue.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace SelvoApp {
namespace {

// Only the text is lowered, so the word must be given in lower case.
bool equalsCaseless(const std::string& text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // tolower is undefined for negative char values, hence the cast to unsigned char.
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    }
    return true;
}

// A leading whole number (after white space, with an optional sign) that is not 0.
bool startsWithNonZeroNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool sawNonZero = false;
    // Only whether a digit other than 0 occurs is kept, so a long number cannot overflow. " -20x"
    // gives true; "0.5" gives false, because the scan stops at the point.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) sawNonZero |= text[i] != '0';
    return sawNonZero;
}

[[noreturn]] void reject(const nlohmann::json& json, const std::string& why) {
    // Using the library's own exception type lets one catch of nlohmann::json::exception cover
    // these checks as well as the library's errors.
    throw nlohmann::json::type_error::create(302, "defaults value: " + why, &json);
}

std::string base64(const DefaultsValue::Data& data) {
    // fromRawData borrows the bytes without a copy, so the array must not outlive data; toBase64
    // makes a new buffer.
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    return bytes.toBase64().toStdString();
}

DefaultsValue::Data fromBase64(const nlohmann::json& json) {
    const auto& text = json.get_ref<const std::string&>();
    // The abort option makes an invalid character an error; by default the decoder would skip it.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) reject(json, "data is not base64");
    return {decoded.decoded.begin(), decoded.decoded.end()};
}

std::int64_t integerFrom(const nlohmann::json& json) {
    if (!json.is_number_integer()) reject(json, "integer is not a whole number");
    // Non-negative numbers are parsed as unsigned and may exceed the signed range:
    // 9223372036854775807 passes, while 9223372036854775808 would wrap to a negative value in the
    // conversion below.
    if (json.is_number_unsigned() && json.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        reject(json, "integer out of range");
    return json.get<std::int64_t>();
}

} // namespace

bool DefaultsValue::readsTrue() const {
    if (const auto* value = boolean()) return *value;
    if (const auto* value = integer()) return *value != 0;
    if (const auto* value = real()) return *value != 0;
    if (const auto* value = text())
        return equalsCaseless(*value, "yes") || equalsCaseless(*value, "true") || startsWithNonZeroNumber(*value);
    return false;
}

void to_json(nlohmann::json& json, const DefaultsValue& value) {
    std::visit(
        [&json](const auto& stored) {
            using Stored = std::decay_t<decltype(stored)>;
            if constexpr (std::is_same_v<Stored, bool>) {
                json = {{"boolean", stored}};
            } else if constexpr (std::is_same_v<Stored, std::int64_t>) {
                json = {{"integer", stored}};
            } else if constexpr (std::is_same_v<Stored, double>) {
                json = {{"real", stored}};
            } else if constexpr (std::is_same_v<Stored, std::string>) {
                json = {{"text", stored}};
            } else if constexpr (std::is_same_v<Stored, DefaultsValue::Data>) {
                json = {{"data", base64(stored)}};
            } else if constexpr (std::is_same_v<Stored, DefaultsValue::List>) {
                // Starting from an explicit array makes an empty list come out as [] and not as
                // null; the dictionary below starts from an object for the same reason.
                auto items = nlohmann::json::array();
                // Converting the item to JSON calls to_json again, so nested values get their own
                // type member.
                for (const auto& item : stored) items.push_back(item);
                json = {{"list", std::move(items)}};
            } else {
                auto members = nlohmann::json::object();
                for (const auto& [key, member] : stored) members[key] = member;
                json = {{"dictionary", std::move(members)}};
            }
        },
        value.storage);
}

DefaultsValue defaultsValueFromJSON(const nlohmann::json& json) {
    // Exactly one member is required, as two type names would leave the value's type open.
    if (!json.is_object() || json.size() != 1) reject(json, "not a one-member object");
    const auto member = json.items().begin();
    const std::string type = member.key();
    const auto& content = member.value();
    if (type == "boolean") {
        if (!content.is_boolean()) reject(json, "boolean is not true or false");
        return content.get<bool>();
    }
    if (type == "integer") return integerFrom(content);
    if (type == "real") {
        // A whole number is accepted too: {"real": 3} reads as 3.0 and stays a real.
        if (!content.is_number()) reject(json, "real is not a number");
        const auto number = content.get<double>();
        if (!std::isfinite(number)) reject(json, "real is not finite");
        return number;
    }
    if (type == "text" || type == "data") {
        if (!content.is_string()) reject(json, type + " is not a string");
        if (type == "data") return fromBase64(content);
        return content.get<std::string>();
    }
    if (type == "list") {
        if (!content.is_array()) reject(json, "list is not an array");
        DefaultsValue::List items;
        for (const auto& item : content) items.push_back(defaultsValueFromJSON(item));
        return items;
    }
    if (type == "dictionary") {
        if (!content.is_object()) reject(json, "dictionary is not an object");
        DefaultsValue::Dictionary members;
        for (const auto& [key, member] : content.items()) members.emplace(key, defaultsValueFromJSON(member));
        return members;
    }
    // Reached for a type name that matched none of the above; reject does not return, so no value
    // is needed here.
    reject(json, "unknown type " + type);
}

} // namespace SelvoApp
