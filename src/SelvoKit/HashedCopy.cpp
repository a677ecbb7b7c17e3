/*
 * Copies and hashes files chunk by chunk, with byte patches laid over each chunk before anything
 * sees it. One loop reads and patches for both the plain digest and the copy, so the two agree for
 * the same source and patches. A second loop hashes what a drive reader returns. The background
 * check compares that digest with the one the copy returned, so a copy must be fully written
 * before its check starts.
 */
#include "SelvoKit/HashedCopy.h"

#include "ByteKit/FileSource.h"
#include "HashKit/XXH64.h"
#include "SelvoKit/FileError.h"

#include <algorithm>
#include <vector>

namespace SelvoKit {
namespace {

// Writes the parts of `patches` that fall into a chunk read from `offset`; the patches are sorted by offset.
void applyPatches(std::span<std::uint8_t> chunk, std::uint64_t offset, std::span<const BytePatch> patches) {
    const std::uint64_t chunkEnd = offset + chunk.size();
    for (const auto& patch : patches) {
        const std::uint64_t patchEnd = patch.offset + patch.bytes.size();
        // Sorted patches let the loop stop here: the later ones start at or past the chunk's end
        // too.
        if (patch.offset >= chunkEnd) break;
        // This patch ended in an earlier chunk, but a later one may still reach into this chunk.
        if (patchEnd <= offset) continue;
        const std::uint64_t from = std::max(patch.offset, offset);
        const std::uint64_t to = std::min(patchEnd, chunkEnd);
        // Only the overlap is copied, so a patch may straddle chunks. With a 50-byte chunk at
        // offset 100 and a 20-byte patch at 90, `from` is 100 and `to` 110: patch bytes 10 to 19
        // land on chunk bytes 0 to 9.
        std::copy(patch.bytes.begin() + static_cast<std::ptrdiff_t>(from - patch.offset),
                  patch.bytes.begin() + static_cast<std::ptrdiff_t>(to - patch.offset),
                  chunk.begin() + static_cast<std::ptrdiff_t>(from - offset));
    }
}

// Reads `file` chunk by chunk, patched, handing each chunk on.
template <class Consume>
void readPatched(const std::filesystem::path& file, std::span<const BytePatch> patches, Consume&& consume) {
    const ByteKit::FileSource source(file.string());
    std::vector<std::uint8_t> buffer(copyChunkSize);
    for (std::uint64_t offset = 0;;) {
        const std::size_t n = source.readInto(offset, buffer);
        if (n == 0) return;
        // The last read usually fills only part of the buffer; the bytes past `n` are left over
        // from the chunk before.
        const std::span<std::uint8_t> chunk(buffer.data(), n);
        applyPatches(chunk, offset, patches);
        consume(std::span<const std::uint8_t>(chunk));
        offset += n;
    }
}

// The digest of everything a reader gives back, from the start to the first short read.
std::string digestThrough(DriveReader& reader) {
    HashKit::XXH64 hasher(0);
    std::vector<std::uint8_t> back(copyChunkSize);
    for (std::uint64_t offset = 0;;) {
        const std::size_t n = reader.read(offset, back);
        hasher.update({back.data(), n});
        // A length that is an exact multiple of the buffer ends with one more read, of 0 bytes.
        if (n < back.size()) return hasher.finalize();
        offset += n;
    }
}

} // namespace

std::string fileDigest(const std::filesystem::path& file, std::span<const BytePatch> patches) {
    HashKit::XXH64 hasher(0);
    readPatched(file, patches, [&](std::span<const std::uint8_t> chunk) { hasher.update(chunk); });
    return hasher.finalize();
}

std::string deviceDigest(const std::filesystem::path& file) { return digestThrough(*uncachedReader(file)); }

std::string copyHashing(const std::filesystem::path& source, std::span<const BytePatch> patches,
                        ByteKit::TemporaryFile& copy, const std::filesystem::path& place) {
    HashKit::XXH64 hasher(0);
    readPatched(source, patches, [&](std::span<const std::uint8_t> chunk) {
        hasher.update(chunk);
        // Throwing from the callback also ends the read loop, so no digest is returned for a
        // partial copy.
        if (const auto error = copy.write(chunk)) throw fileError(error, "Couldn't write", place);
    });
    return hasher.finalize();
}

std::future<bool> checkInBackground(ByteKit::TemporaryFile& copy, std::string written,
                                    const std::filesystem::path& place, const ReadBack& readBack) {
    // `place` and `readBack` are captured by value because the thread may outlast the caller's
    // arguments; `copy` is only referenced.
    return std::async(std::launch::async, [&copy, written = std::move(written), place, readBack] {
        // The flush must come before the read-back, which is meant to see what the drive holds.
        if (const auto error = copy.finish()) throw fileError(error, "Couldn't write", place);
        return digestThrough(*readBack(copy.path())) == written;
    });
}

} // namespace SelvoKit
