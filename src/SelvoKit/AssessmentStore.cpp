#include "SelvoKit/AssessmentStore.h"

#include "SelvoKit/Catalog.h"

#include <nlohmann/json.hpp>

namespace SelvoKit {
namespace {

enum class Reading { decoded, foreign, undecodable };

Reading decode(const std::string& text, AssessmentMap& into) {
    try {
        const auto json = nlohmann::json::parse(text);
        if (!json.is_object()) return Reading::undecodable;
        const auto& storedVersion = json.at("version");
        if (!storedVersion.is_number_integer()) return Reading::undecodable;
        if (storedVersion != AssessmentStore::version) return Reading::foreign;
        const auto& results = json.at("results");
        if (!results.is_object()) return Reading::undecodable;
        for (const auto& [id, value] : results.items()) into.insert_or_assign(id, value.get<Assessment>());
        return Reading::decoded;
    } catch (const nlohmann::json::exception&) {
        into.clear();
        return Reading::undecodable;
    }
}

std::string encoded(const AssessmentMap& results) {
    nlohmann::json members = nlohmann::json::object();
    for (const auto& [id, assessment] : results) members[id] = assessment;
    const nlohmann::json record{{"version", AssessmentStore::version}, {"results", members}};
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

AssessmentStore::AssessmentStore(const std::filesystem::path& folder, const std::filesystem::path& storeIn)
    : file(storeIn / (Catalog::key(folder) + ".checks.json")) {
    std::error_code ignored;
    std::filesystem::create_directories(storeIn, ignored);
    const auto text = file.read();
    if (text && decode(*text, map) == Reading::undecodable) file.keepAside();
}

std::optional<Assessment> AssessmentStore::operator[](const std::string& id) const {
    const std::lock_guard guard(lock);
    const auto found = map.find(id);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

AssessmentMap AssessmentStore::results() const {
    const std::lock_guard guard(lock);
    return map;
}

void AssessmentStore::set(const Assessment& assessment, const std::string& id) {
    const std::lock_guard guard(lock);
    map.insert_or_assign(id, assessment);
}

std::error_code AssessmentStore::save() {
    return file.write([this] { return encoded(results()); });
}

} // namespace SelvoKit
