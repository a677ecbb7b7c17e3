/*
 * Builds a small photo card with exiftool once, copies it into a temporary folder for each
 * HandoffCard, opens the copy in a model with fake services and rates four of its five shots. The
 * background work runs only when settled, so the constructor settles after opening, to have shots
 * to rate, and again after rating. The free functions at the end let tests corrupt what is read
 * back and look at the files and tags that a hand-off left on disk.
 */
#include "ModelSupport/HandoffCard.h"

#include "ModelSupport/ShotIDs.h"
#include "support/Program.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace ModelSupport {

using SelvoKit::Rating;

namespace {

const std::vector<std::string> nikon{"-Make=Nikon", "-Model=NIKON Z 6", "-DateTimeOriginal=2024:05:18 16:42:07"};

// The card's files, made once per test program (exiftool takes a while to start) and copied for each card.
const PhotoFolder& cardFiles() {
    // Both statics are set up on the first call only. If the lambda throws, `made` stays
    // uninitialised and the next call runs it again.
    static const PhotoFolder files;
    static const bool made = [] {
        for (const auto* id : {"Day 1/IMG_0001", "Day 1/IMG_0002", "IMG_0003"}) {
            if (!files.cameraRaw(std::string(id) + ".NEF", nikon)) throw std::runtime_error("exiftool failed");
            files.jpeg(std::string(id) + ".JPG");
        }
        if (!files.cameraRaw("IMG_0004.NEF", nikon)) throw std::runtime_error("exiftool failed");
        files.jpeg("IMG_0005.JPG");
        if (!files.sidecar("Day 1/IMG_0001.xmp",
                           {"-XMP-xmp:Rating=2", "-XMP-crs:Exposure2012=+0.50", "-XMP-dc:Subject=Wedding"}))
            throw std::runtime_error("exiftool failed");
        return true;
    }();
    (void)made;
    return files;
}

// Takes the services by value, so `adjust` replaces members of a copy and `fakes.services` keeps
// the original ones.
SelvoApp::SelvoServices adjusted(SelvoApp::SelvoServices services,
                                 const std::function<void(SelvoApp::SelvoServices&)>& adjust) {
    if (adjust) adjust(services);
    return services;
}

} // namespace

HandoffCard::HandoffCard(const std::function<void(SelvoApp::SelvoServices&)>& adjust)
    : fakes(catalogs.path()), model(adjusted(fakes.services, adjust)) {
    std::filesystem::copy(cardFiles().path(), card.path(), std::filesystem::copy_options::recursive);
    model.setAutoAdvance(false);
    model.open(card.path());
    settle();
    rate("Day 1/IMG_0001", {3, Rating::Flag::pick, Rating::Label::none});
    rate("Day 1/IMG_0002", {3, Rating::Flag::reject, Rating::Label::none});
    rate("IMG_0003", {4, Rating::Flag::none, Rating::Label::red});
    rate("IMG_0005", {0, Rating::Flag::pick, Rating::Label::none});
    settle();
}

void HandoffCard::rate(const std::string& id, const Rating& rating) {
    model.setSelection(id);
    // Replaces the whole rating: stars, flag and label all take the given values, and none of the
    // old ones survive.
    model.update([rating](Rating& changed) { changed = rating; }, false);
}

std::vector<std::string> HandoffCard::shotIDs() const { return idsOf(model.shots()); }

SelvoKit::ReadBack failingReadBack() {
    class Flipping final : public SelvoKit::DriveReader {
    public:
        explicit Flipping(const std::filesystem::path& file) : drive(SelvoKit::uncachedReader(file)) {}
        std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) override {
            const std::size_t n = drive->read(offset, into);
            // Only the start of the file is altered. XOR with 0xFF flips all eight bits, so the
            // byte differs whatever it was (0x49 becomes 0xB6), while the length stays right. An
            // empty file has no byte to change.
            if (offset == 0 && n > 0) into[0] ^= 0xFF;
            return n;
        }

    private:
        std::unique_ptr<SelvoKit::DriveReader> drive;
    };
    return [](const std::filesystem::path& file) { return std::make_unique<Flipping>(file); };
}

std::set<std::string> filesBelow(const std::filesystem::path& folder) {
    std::set<std::string> files;
    std::error_code error;
    // With an error code, a folder that can't be opened ends the loop at once and gives an empty
    // set instead of an exception.
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file()) files.insert(entry->path().lexically_relative(folder).generic_string());
    }
    return files;
}

std::map<std::string, std::string> exifTags(const std::filesystem::path& file, const std::vector<std::string>& names) {
    // -j prints a JSON array with one object per file, and -G1 puts the group before each tag
    // name, which gives keys such as "XMP-xmp:Rating".
    std::vector<std::string> arguments{"exiftool", "-j", "-G1", "-struct"};
    for (const auto& name : names) arguments.push_back("-" + name);
    arguments.push_back(file.string());
    const auto read = TestSupport::runProgram(arguments);
    std::map<std::string, std::string> tags;
    // Exceptions are off here: output that isn't JSON gives a discarded value, which fails the
    // array test below and leads to an empty map.
    const auto json = nlohmann::json::parse(read.output, nullptr, false);
    if (!json.is_array() || json.empty()) return tags;
    for (const auto& [key, value] : json.front().items()) {
        if (key == "SourceFile") continue;
        // dump() would put quotes around a string, so strings are taken as they are; a number 3
        // becomes "3".
        tags[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return tags;
}

} // namespace ModelSupport
