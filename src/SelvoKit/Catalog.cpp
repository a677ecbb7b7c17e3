/*
 * Keeps one folder's ratings as JSON in a file named after the folder's volume and path. The class
 * forwards to a StoredMap that is given the decoder and encoder below; changes go to memory first,
 * and some methods save straight afterwards. Empty ratings are kept out on each way in, from the
 * file, from a single change and from adopted ratings, so a missing entry and an empty rating mean
 * the same.
 */
#include "SelvoKit/Catalog.h"

#include "HashKit/HashAlgorithm.h"
#include "SelvoKit/ApplicationSupport.h"
#include "SelvoKit/StandardPath.h"
#include "SelvoKit/UnicodeText.h"

#include <nlohmann/json.hpp>

namespace SelvoKit {
namespace {

constexpr int version = 1;

std::optional<RatingsMap> decoded(const std::string& text) {
    try {
        const auto json = nlohmann::json::parse(text);
        // An absent member makes at() throw, which the handler below turns into the same nullopt
        // as a wrong type. The version's value is not compared, only its type.
        if (!json.is_object() || !json.at("version").is_number_integer() || !json.at("folder").is_string())
            return std::nullopt;
        const auto& ratings = json.at("ratings");
        if (!ratings.is_object()) return std::nullopt;
        RatingsMap map;
        for (const auto& [id, value] : ratings.items()) {
            const auto rating = value.get<Rating>();
            if (!rating.isEmpty()) map.emplace(id, rating); // stars clamped to 0 may leave nothing
        }
        return map;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// A JSON string, every "/" escaped as the catalog files have always been written.
void appendString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // A plain char may be signed, and UTF-8 bytes from 0x80 up would then be negative and pass
        // for control characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '/') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Compact JSON, written by hand: it is rewritten on every key press, for thousands of ratings. Ids that are
// not UTF-8 would make the whole file unreadable, so they are left out.
std::string encoded(const std::string& folder, const RatingsMap& ratings) {
    std::string out;
    // Only an estimate that saves repeated growth; a longer result still fits.
    out.reserve(64 + folder.size() + ratings.size() * 80);
    out += "{\"version\":" + std::to_string(version) + ",\"folder\":";
    // The decoder asks only that this member is a string, so the ratings still load when the path
    // could not be written.
    appendString(out, UnicodeText::isValidUTF8(folder) ? folder : std::string());
    out += ",\"ratings\":{";
    bool first = true;
    for (const auto& [id, rating] : ratings) {
        if (!UnicodeText::isValidUTF8(id)) continue;
        if (!first) out += ',';
        first = false;
        appendString(out, id);
        out += ":{\"stars\":" + std::to_string(rating.stars) + ",\"flag\":";
        appendString(out, toRaw(rating.flag));
        out += ",\"label\":";
        appendString(out, toRaw(rating.label));
        out += '}';
    }
    out += "}}";
    return out;
}

std::optional<Volume> systemVolume(const std::filesystem::path& folder) {
    return volumeOf(folder, MountTable::current());
}

} // namespace

// The folder member is declared before the store and so initialised first, which the key and the
// captured path rely on. The lambda holds its own copy of the path.
Catalog::Catalog(std::filesystem::path folder_, const std::filesystem::path& storeIn)
    : folder(std::move(folder_)),
      store(storeIn / (key(folder) + ".json"), decoded,
            [path = folder.string()](const RatingsMap& ratings) { return encoded(path, ratings); }) {}

std::filesystem::path Catalog::defaultDirectory() {
    return applicationSupportDirectory() / "Lumivex Selvo" / "Catalogs";
}

std::string Catalog::key(const std::filesystem::path& folder) { return key(folder, systemVolume); }

std::string Catalog::key(const std::filesystem::path& folder, const VolumeLookup& lookUp) {
    const std::string path = standardized(folder).string();
    const auto volume = lookUp(path);
    std::string volumePart = "local";
    std::string pathPart = path;
    // The path is taken relative to the volume only when the volume can be recognised by its UUID: without
    // one, two volumes would give the same key to their folders of the same relative path.
    if (volume && volume->uuid) {
        volumePart = *volume->uuid;
        const std::string root = volume->root ? volume->root->string() : "/";
        // The prefix must end at a path separator: with the root /media/card, /media/card/a
        // becomes /a, while /media/card2/a stays whole.
        if (root != "/" && path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/'))
            pathPart = path.substr(root.size());
    }
    // The result names files on disk, the checks files included, so changing this text or the cut
    // below would leave existing files unfound.
    const std::string text = volumePart + "|" + pathPart;
    const std::string digest = HashKit::hash(
        HashKit::HashAlgorithm::sha256, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    // 24 hexadecimal digits are 96 of the digest's 256 bits.
    return digest.substr(0, 24);
}

Rating Catalog::operator[](const std::string& id) const { return store[id].value_or(Rating{}); }

RatingsMap Catalog::ratings() const { return store.values(); }

std::error_code Catalog::readError() const { return store.readError(); }

bool Catalog::hasUnsavedChanges() const { return store.hasUnsavedChanges(); }

void Catalog::put(const Rating& rating, const std::string& id) {
    store.put(id, rating.isEmpty() ? std::nullopt : std::optional(rating));
}

std::error_code Catalog::set(const Rating& rating, const std::string& id) {
    put(rating, id);
    return save();
}

std::error_code Catalog::adopt(const RatingsMap& found) {
    RatingsMap rated;
    // Filtered first, because an empty rating passed on would take up an entry and could trigger a
    // save for nothing.
    for (const auto& [id, rating] : found) {
        if (!rating.isEmpty()) rated.emplace(id, rating);
    }
    return store.addMissing(rated) ? save() : std::error_code();
}

void Catalog::reload() { store.reload(); }

std::error_code Catalog::save() { return store.saveChanges(); }

} // namespace SelvoKit
