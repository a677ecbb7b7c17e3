/*
 * Gives a StoredMap the JSON form of a folder's check results, and forwards the class's methods to
 * that map. The decoder has three outcomes that must stay distinct: a filled map, an empty map for
 * a file of another version, and nullopt for text it cannot decode.
 */
#include "SelvoKit/AssessmentStore.h"

#include "SelvoKit/Catalog.h"

#include <nlohmann/json.hpp>

namespace SelvoKit {
namespace {

// The results of a file; none of another version, which the next save replaces.
std::optional<AssessmentMap> decoded(const std::string& text) {
    try {
        const auto json = nlohmann::json::parse(text);
        if (!json.is_object()) return std::nullopt;
        const auto& storedVersion = json.at("version");
        if (!storedVersion.is_number_integer()) return std::nullopt;
        // Tested before "results" is looked at, so a file of another version may have any layout
        // there.
        if (storedVersion != AssessmentStore::version) return AssessmentMap();
        const auto& results = json.at("results");
        if (!results.is_object()) return std::nullopt;
        AssessmentMap map;
        // One bad entry throws here and makes the whole file undecodable, rather than dropping out
        // unnoticed.
        for (const auto& [id, value] : results.items()) map.insert_or_assign(id, value.get<Assessment>());
        return map;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string encoded(const AssessmentMap& results) {
    nlohmann::json members = nlohmann::json::object();
    for (const auto& [id, assessment] : results) members[id] = assessment;
    const nlohmann::json record{{"version", AssessmentStore::version}, {"results", members}};
    // The replace handler writes U+FFFD for bytes of an id that are not UTF-8; the default handler
    // would throw instead.
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

AssessmentStore::AssessmentStore(const std::filesystem::path& folder, const std::filesystem::path& storeIn)
    : store(storeIn / (Catalog::key(folder) + ".checks.json"), decoded, encoded) {}

std::optional<Assessment> AssessmentStore::operator[](const std::string& id) const { return store[id]; }

AssessmentMap AssessmentStore::results() const { return store.values(); }

void AssessmentStore::set(const Assessment& assessment, const std::string& id) { store.put(id, assessment); }

std::error_code AssessmentStore::save() { return store.save(); }

} // namespace SelvoKit
