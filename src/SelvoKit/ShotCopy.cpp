#include "SelvoKit/ShotCopy.h"

#include "ByteKit/AtomicFile.h"
#include "ByteKit/FreeName.h"
#include "SelvoKit/FileError.h"
#include "SelvoKit/HandoffFailure.h"
#include "SelvoKit/HashedCopy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <set>
#include <utility>

namespace SelvoKit::Handoff {

ShotCopy::ShotCopy(std::vector<CopySource> shotSources, const ReadBack& verify)
    : sources(std::move(shotSources)), readBack(verify), temporaries(sources.size()), placed(sources.size()),
      written(sources.size(), false) {}

void ShotCopy::run() {
    for (const auto& source : sources) {
        std::error_code error;
        std::filesystem::create_directories(source.mirror.parent_path(), error);
        if (error) throw fileError(error, "Couldn't create the folder", source.mirror.parent_path());
    }
    std::vector<AtMirror> found;
    for (const auto& source : sources) found.push_back(atMirror(source));

    if (std::none_of(found.begin(), found.end(), [](AtMirror at) { return at == AtMirror::different; })) {
        std::vector<std::size_t> missing;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (found[i] == AtMirror::same) placed[i] = sources[i].mirror;
            else missing.push_back(i);
        }
        for (const auto i : missing) writeVerified(i);
        if (land(missing, 1, true)) return;
        // Another writer took one of the names meanwhile: the whole shot goes under a new number.
    }
    std::vector<std::size_t> all(sources.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    for (const auto i : all) {
        if (!temporaries[i]) writeVerified(i);
    }
    land(all, 2, false);
}

ShotCopy::AtMirror ShotCopy::atMirror(const CopySource& source) const {
    struct stat status {};
    if (::lstat(source.mirror.c_str(), &status) != 0) {
        if (errno == ENOENT) return AtMirror::free;
        throw lastFileError("Couldn't look at", source.mirror);
    }
    // Never opened unless it is a file of the same size: a folder or a FIFO there differs.
    if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) != source.size)
        return AtMirror::different;
    return fileDigest(source.mirror) == fileDigest(source.file, source.patches) ? AtMirror::same : AtMirror::different;
}

void ShotCopy::writeVerified(std::size_t i) {
    const auto& source = sources[i];
    auto temporary = std::make_unique<ByteKit::TemporaryFile>(source.mirror);
    if (const auto error = temporary->open()) throw fileError(error, "Couldn't write", source.mirror);
    const auto writtenDigest = copyHashing(source.file, source.patches, *temporary, source.mirror);
    if (const auto error = temporary->finish()) throw fileError(error, "Couldn't write", source.mirror);
    if (readBack(temporary->path()) != writtenDigest) {
        temporary->discard();
        throw Failure::verifyFailed(source.file.filename().string());
    }
    temporaries[i] = std::move(temporary);
}

// Renames the verified temporary files of `which` to their places under one number: exactly `firstNumber`
// when `onlyThatNumber` (false when one of those names is taken), else the first number from it free for all.
bool ShotCopy::land(const std::vector<std::size_t>& which, int firstNumber, bool onlyThatNumber) {
    ByteKit::NameGroup group;
    for (const auto i : which) group.emplace_back(temporaries[i]->path(), sources[i].mirror);
    const auto renamed = onlyThatNumber ? ByteKit::renameGroup(group, firstNumber)
                                        : ByteKit::renameGroupToFreeNames(group, firstNumber);
    std::set<std::filesystem::path> folders;
    for (std::size_t k = 0; k < which.size(); ++k) {
        if (renamed.names[k] == group[k].first) continue;
        const auto i = which[k];
        temporaries[i]->keep();
        placed[i] = renamed.names[k];
        written[i] = true;
        folders.insert(placed[i].parent_path());
    }
    // The new names last through a power cut; a folder that cannot be flushed changes nothing already verified.
    for (const auto& folder : folders) ByteKit::syncFolder(folder);
    if (!renamed.error) return true;
    if (onlyThatNumber && renamed.error == std::errc::file_exists && folders.empty()) return false;
    throw fileError(renamed.error, "Couldn't copy to", sources[which[renamed.failed]].mirror);
}

} // namespace SelvoKit::Handoff
