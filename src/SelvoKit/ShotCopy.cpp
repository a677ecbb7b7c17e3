#include "SelvoKit/ShotCopy.h"

#include "ByteKit/FreeName.h"
#include "SelvoKit/FileError.h"
#include "SelvoKit/HandoffFailure.h"
#include "SelvoKit/HashedCopy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <utility>

namespace SelvoKit::Handoff {

ShotCopy::ShotCopy(std::vector<CopySource> sources, const ReadBack& verify)
    : files(std::move(sources)), readBack(verify), temporaries(files.size()), checks(files.size()),
      placed(files.size()), written(files.size(), false) {}

void ShotCopy::prepare() {
    for (const auto& source : files) {
        std::error_code error;
        std::filesystem::create_directories(source.mirror.parent_path(), error);
        if (error) throw fileError(error, "Couldn't create the folder", source.mirror.parent_path());
    }
    for (const auto& source : files) found.push_back(atMirror(source));
    const bool keepsItsNames =
        std::none_of(found.begin(), found.end(), [](AtMirror at) { return at == AtMirror::different; });
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!keepsItsNames || found[i] == AtMirror::free) writeChecked(i);
    }
}

std::size_t ShotCopy::copies() const {
    return static_cast<std::size_t>(
        std::count_if(temporaries.begin(), temporaries.end(), [](const auto& copy) { return copy != nullptr; }));
}

void ShotCopy::land() {
    std::vector<std::size_t> all(files.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    if (std::none_of(found.begin(), found.end(), [](AtMirror at) { return at == AtMirror::different; })) {
        std::vector<std::size_t> missing;
        for (const auto i : all) {
            if (found[i] == AtMirror::same) placed[i] = files[i].mirror;
            else missing.push_back(i);
        }
        confirm(missing);
        if (landAt(missing, 1, true)) return;
        // Another writer took one of the names meanwhile: the whole shot goes under a new number.
        for (const auto i : all) {
            if (!temporaries[i]) writeChecked(i);
        }
    }
    confirm(all);
    landAt(all, 2, false);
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

void ShotCopy::writeChecked(std::size_t i) {
    const auto& source = files[i];
    auto temporary = std::make_unique<ByteKit::TemporaryFile>(source.mirror);
    if (const auto error = temporary->open()) throw fileError(error, "Couldn't write", source.mirror);
    auto digest = copyHashing(source.file, source.patches, *temporary, source.mirror);
    temporaries[i] = std::move(temporary);
    checks[i] = checkInBackground(*temporaries[i], std::move(digest), source.mirror, readBack);
}

// Waits for the checks of the copies of `which` still under way; a copy that read back differently ends the copy.
void ShotCopy::confirm(const std::vector<std::size_t>& which) {
    for (const auto i : which) {
        if (checks[i].valid() && !checks[i].get()) {
            temporaries[i]->discard();
            throw Failure::verifyFailed(files[i].file.filename().string());
        }
    }
}

// Renames the flushed copies of `which` to their places under one number: exactly `firstNumber` when
// `onlyThatNumber` (false when one of those names is taken), else the first number from it free for all.
bool ShotCopy::landAt(const std::vector<std::size_t>& which, int firstNumber, bool onlyThatNumber) {
    ByteKit::NameGroup group;
    for (const auto i : which) group.emplace_back(temporaries[i]->path(), files[i].mirror);
    const auto renamed = onlyThatNumber ? ByteKit::renameGroup(group, firstNumber)
                                        : ByteKit::renameGroupToFreeNames(group, firstNumber);
    bool any = false;
    for (std::size_t k = 0; k < which.size(); ++k) {
        if (renamed.names[k] == group[k].first) continue;
        const auto i = which[k];
        temporaries[i]->keep();
        placed[i] = renamed.names[k];
        written[i] = true;
        named.insert(placed[i].parent_path());
        any = true;
    }
    if (!renamed.error) return true;
    if (onlyThatNumber && renamed.error == std::errc::file_exists && !any) return false;
    throw fileError(renamed.error, "Couldn't copy to", files[which[renamed.failed]].mirror);
}

} // namespace SelvoKit::Handoff
