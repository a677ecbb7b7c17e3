/*
 * Puts one file or a whole batch on the disk so that a name refers either to its old contents or
 * to complete new ones. Bytes go into a TemporaryFile, are flushed, and only then renamed to the
 * target, after which the folder is flushed too. The single writer is driven in the order open,
 * write, commit; the batch runs the same steps in stages across its files. Temporary files that
 * were not kept are removed by their destructors, which cleans up after an early return.
 */
#include "ByteKit/AtomicFile.h"

#include "ByteKit/FreeName.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <set>
#include <unistd.h>
#include <utility>

namespace ByteKit {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// A bare name such as a.txt has an empty parent, which cannot be opened for the folder flush, so
// it becomes the current folder.
std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

} // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : file(std::move(target)), temporary(file) {}

std::error_code AtomicFileWriter::open() { return temporary.open(); }

std::error_code AtomicFileWriter::write(std::span<const std::uint8_t> bytes) { return temporary.write(bytes); }

std::error_code AtomicFileWriter::commit() {
    if (const std::error_code error = temporary.finish()) return error;
    if (::rename(temporary.path().c_str(), file.c_str()) != 0) {
        // Taken before discard, whose close and unlink may overwrite errno.
        const std::error_code error = lastError();
        temporary.discard();
        return error;
    }
    // From here the new file is in place, so an error of the folder flush is returned with the
    // target already replaced.
    temporary.keep();
    return syncFolder(folderOf(file));
}

std::error_code writeAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> contents) {
    AtomicFileWriter writer(file);
    if (const std::error_code error = writer.open()) return error;
    if (const std::error_code error = writer.write(contents)) return error;
    return writer.commit();
}

BatchWrite writeAllAtomically(const std::vector<FileContents>& files) {
    // Descriptors held open at once while the batch is written and flushed.
    constexpr std::size_t openAtOnce = 256;
    BatchWrite result;
    const auto failure = [&](std::error_code error, std::size_t file) {
        result.error = error;
        result.failed = file;
        return result;
    };
    std::vector<std::unique_ptr<TemporaryFile>> temporaries;
    for (std::size_t first = 0; first < files.size(); first += openAtOnce) {
        const std::size_t end = std::min(files.size(), first + openAtOnce);
        for (std::size_t i = first; i < end; ++i) {
            // Held by pointer because a TemporaryFile can be neither copied nor moved when the
            // vector grows.
            auto& temporary = *temporaries.emplace_back(std::make_unique<TemporaryFile>(files[i].file));
            const auto& contents = files[i].contents;
            if (const auto error = temporary.open()) return failure(error, i);
            const std::span bytes(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
            if (const auto error = temporary.write(bytes)) return failure(error, i);
            temporary.startWriteback();
        }
        std::vector<TemporaryFile*> written;
        for (std::size_t i = first; i < end; ++i) written.push_back(temporaries[i].get());
        // Closes this group's descriptors before the next group opens its own: 600 files go as
        // 256, 256 and 88.
        const auto errors = finishTogether(written);
        for (std::size_t i = first; i < end; ++i) {
            // The errors count from the start of the group: file 300 is errors[44].
            if (errors[i - first]) return failure(errors[i - first], i);
        }
    }
    std::set<std::filesystem::path> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& from = temporaries[i]->path();
        const auto error = files[i].replaces
                               ? (::rename(from.c_str(), files[i].file.c_str()) == 0 ? std::error_code() : lastError())
                               : renameWithoutReplacing(from, files[i].file);
        if (error) return failure(error, i);
        temporaries[i]->keep();
        ++result.placed;
        folders.insert(folderOf(files[i].file));
    }
    for (const auto& folder : folders) {
        // All files are placed by now, so the error is put on the last one; an empty batch has no
        // folders and never gets to the subtraction.
        if (const auto error = syncFolder(folder)) return failure(error, files.size() - 1);
    }
    return result;
}

std::error_code syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    const std::error_code error = ::fsync(fd) == 0 ? std::error_code() : lastError();
    ::close(fd);
    return error;
}

} // namespace ByteKit
