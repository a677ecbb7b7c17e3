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
    : files(std::move(sources)), readBack(verify), temporaries(files.size()), placed(files.size()),
      written(files.size(), false) {}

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

std::vector<std::pair<ByteKit::TemporaryFile*, std::filesystem::path>> ShotCopy::waiting() const {
    std::vector<std::pair<ByteKit::TemporaryFile*, std::filesystem::path>> copies;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (temporaries[i]) copies.emplace_back(temporaries[i].get(), files[i].mirror);
    }
    return copies;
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
        if (landAt(missing, 1, true)) return;
        // Another writer took one of the names meanwhile: the whole shot goes under a new number.
        std::vector<std::size_t> more;
        std::vector<ByteKit::TemporaryFile*> copies;
        for (const auto i : all) {
            if (temporaries[i]) continue;
            writeChecked(i);
            more.push_back(i);
            copies.push_back(temporaries[i].get());
        }
        const auto errors = ByteKit::finishTogether(copies);
        for (std::size_t k = 0; k < errors.size(); ++k) {
            if (errors[k]) throw fileError(errors[k], "Couldn't write", files[more[k]].mirror);
        }
    }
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
    if (!copyChecked(source.file, source.patches, *temporary, source.mirror, readBack))
        throw Failure::verifyFailed(source.file.filename().string());
    temporaries[i] = std::move(temporary);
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
