// Opens the input as a folder's rating catalog and as its checks file, then saves both: what was read must
// be written back and read again alike.

#include "SelvoKit/AssessmentStore.h"
#include "SelvoKit/Catalog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Owns a temporary directory holding both the photo folder and the store files, which are named
// after the folder's key. The destructor removes the whole tree.
struct Files {
    std::filesystem::path directory;
    std::filesystem::path folder;
    std::string key;

    Files() {
        // Memory-backed where there is such a folder: every save syncs its file.
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/selvo-store-fuzz-XXXXXX"
                                                                         : "/tmp/selvo-store-fuzz-XXXXXX";
        // mkdtemp replaces the X's inside the string itself, so the directory's path is taken from
        // it only afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        directory = pattern;
        folder = directory / "Shoot";
        std::filesystem::create_directory(folder);
        key = SelvoKit::Catalog::key(folder);
    }
    ~Files() { std::filesystem::remove_all(directory); }

    // Clears out everything but the photo folder first, so files saved for an earlier input cannot
    // influence this one. The stream is a temporary, so it is flushed and closed before the caller
    // opens the file.
    void put(const std::string& name, const std::uint8_t* bytes, std::size_t size) const {
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            if (entry.path() != folder) std::filesystem::remove(entry.path());
        }
        std::ofstream(directory / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Created on the first input and reused for the later ones, which is why put has to clean up
    // each time.
    static const Files files;
    using namespace SelvoKit;

    files.put(files.key + ".json", bytes, size);
    {
        Catalog catalog(files.folder, files.directory);
        // Copied before the new rating is added, to keep what was read from the input.
        const RatingsMap ratings = catalog.ratings();
        catalog.put(Rating{1, Rating::Flag::pick, Rating::Label::none}, "fuzz");
        if (catalog.save()) __builtin_trap();
        // Assigning by key mirrors put: an entry "fuzz" already present in the input is replaced,
        // not duplicated.
        RatingsMap expected = ratings;
        expected["fuzz"] = Rating{1, Rating::Flag::pick, Rating::Label::none};
        // A second Catalog reads the saved file afresh, so the comparison covers the disk and not
        // the first object's memory.
        if (Catalog(files.folder, files.directory).ratings() != expected) __builtin_trap();
    }

    files.put(files.key + ".checks.json", bytes, size);
    {
        AssessmentStore store(files.folder, files.directory);
        const AssessmentMap results = store.results();
        // Even a default assessment must survive the save as an entry of its own.
        store.set(Assessment{}, "fuzz");
        if (store.save()) __builtin_trap();
        AssessmentMap expected = results;
        expected["fuzz"] = Assessment{};
        if (AssessmentStore(files.folder, files.directory).results() != expected) __builtin_trap();
    }
    return 0;
}
