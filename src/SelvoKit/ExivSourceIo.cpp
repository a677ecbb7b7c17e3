/*
 * Exiv2 gets its bytes here by two routes. Sequential calls (`read`, `getb`, `seek`) go through
 * `reader`, which holds the position, while `mmap` reads the source directly and leaves that
 * position alone. For `mmap`, TIFFLayout walks the directories and lists byte ranges, and `copyIn`
 * fetches them into the region. Damaged structure costs only the ranges it hides, as failed reads
 * are swallowed along the way. The region lasts until `munmap`, `close` or the destructor, and
 * pointers into it end with it.
 */
#include "SelvoKit/ExivSourceIo.h"

#include "SelvoKit/TIFFView.h"

#include <exiv2/error.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <sys/mman.h>
#include <vector>

namespace SelvoKit {
namespace {

// Read in whole, whatever the structure says: the headers of every TIFF-based format sit there.
constexpr std::uint64_t leadingBytes = 256 * 1024;
// Bounds that no real file reaches, against loops and absurd counts in damaged ones.
constexpr std::size_t maxDirectories = 64;
constexpr std::uint64_t maxEntries = 4096;
// A single value larger than this is left out, so its place in the region stays zero unless
// another range covers it.
constexpr std::uint64_t maxValueBytes = 16 * 1024 * 1024;
constexpr std::uint64_t maxTotalBytes = 64 * 1024 * 1024;

struct Range {
    std::uint64_t offset;
    std::uint64_t length;
};

// The byte ranges of a TIFF structure that metadata readers look at: image directories (IFD0 and those
// linked as next, Exif, GPS, interoperability and sub-image directories) and the values of their entries.
class TIFFLayout {
public:
    TIFFLayout(const ByteKit::ByteSource& source) : source(source) {}

    // Depth-first walk over a stack of directory offsets. Without a byte-order mark the list is
    // empty; the number after the mark is not checked, so TIFF variants with another one are
    // walked too.
    std::vector<Range> ranges() {
        const auto header = bytes(0, 8);
        if (header.size() < 8 || !((header[0] == 'I' && header[1] == 'I') || (header[0] == 'M' && header[1] == 'M')))
            return {};
        littleEndian = header[0] == 'I';
        pending.push_back(number(header.data() + 4, 4));
        while (!pending.empty() && visited.size() < maxDirectories) {
            const std::uint64_t offset = pending.back();
            pending.pop_back();
            // Offset 0 ends a chain, and an offset already visited is dropped, which stops
            // directories that link back to each other.
            if (offset != 0 && visited.insert(offset).second) directory(offset);
        }
        return found;
    }

private:
    // A failed read counts as no bytes, so a bad offset ends one branch of the walk and not the
    // whole; callers check the size they got.
    ByteKit::Bytes bytes(std::uint64_t offset, std::uint64_t count) {
        try {
            return source.read(offset, static_cast<std::size_t>(count));
        } catch (...) {
            return {};
        }
    }

    // The bytes 01 02 read as 0x0201 in a little-endian file and as 0x0102 in a big-endian one.
    // `littleEndian` must be set from the header first.
    std::uint64_t number(const std::uint8_t* at, int size) const {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) value |= std::uint64_t(at[littleEndian ? i : size - 1 - i]) << (8 * i);
        return value;
    }

    static bool linksDirectories(std::uint64_t tag) {
        return tag == 0x8769 || tag == 0x8825 || tag == 0xA005 || tag == 0x014A; // Exif, GPS, interop, SubIFDs
    }

    void directory(std::uint64_t offset) {
        const auto countBytes = bytes(offset, 2);
        if (countBytes.size() < 2) return;
        const std::uint64_t count = std::min(number(countBytes.data(), 2), maxEntries);
        // Entry count, 12 bytes per entry, link to the next directory: 10 entries take 2 + 120 + 4
        // = 126 bytes.
        const std::uint64_t length = 2 + count * 12 + 4;
        add({offset, length});
        const auto table = bytes(offset + 2, count * 12 + 4);
        // A table cut short still yields its whole entries.
        const std::uint64_t entries = std::min<std::uint64_t>(count, table.size() / 12);
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint8_t* entry = table.data() + i * 12;
            const std::uint64_t tag = number(entry, 2), values = number(entry + 4, 4);
            const auto type = static_cast<std::uint16_t>(number(entry + 2, 2));
            const std::uint64_t size = TIFFEntry::typeSize(type) * values;
            // TIFF stores values of up to 4 bytes in the entry itself; three 8-byte ratios take
            // 24, so there the field holds an offset.
            const bool inline_ = size <= 4;
            const std::uint64_t valueOffset = inline_ ? 0 : number(entry + 8, 4);
            if (!inline_ && size <= maxValueBytes) add({valueOffset, size});
            // Directory offsets are 4 bytes wide; type 13 is TIFF's own type for them and passes
            // whatever `typeSize` gives for it.
            if (!linksDirectories(tag) || (TIFFEntry::typeSize(type) != 4 && type != 13)) continue;
            const auto links = inline_ ? ByteKit::Bytes(entry + 8, entry + 12) : bytes(valueOffset, std::min<std::uint64_t>(size, 4 * maxDirectories));
            // The test against `values` keeps the four inline bytes from being followed when the
            // entry counts no values.
            for (std::size_t k = 0; k + 4 <= links.size() && k / 4 < values; k += 4) pending.push_back(number(links.data() + k, 4));
        }
        // The next link is there only if the table came in full. Pushed last, it is popped first,
        // ahead of the sub-directories found above.
        if (table.size() == count * 12 + 4) pending.push_back(number(table.data() + count * 12, 4));
    }

    // A range that would break the total is skipped alone; a smaller one after it can still fit.
    void add(Range range) {
        if (total + range.length > maxTotalBytes) return;
        total += range.length;
        found.push_back(range);
    }

    const ByteKit::ByteSource& source;
    bool littleEndian = true;
    std::vector<std::uint64_t> pending;
    std::set<std::uint64_t> visited;
    std::vector<Range> found;
    std::uint64_t total = 0;
};

// `region` must span the whole source, since file offsets index it directly. The range is clipped
// to the end: 200 bytes at offset 1000 of an 1100-byte file copy 100.
void copyIn(const ByteKit::ByteSource& source, Exiv2::byte* region, Range range) {
    const std::uint64_t size = source.size();
    if (range.offset >= size) return;
    const std::uint64_t length = std::min(range.length, size - range.offset);
    try {
        const ByteKit::Bytes bytes = source.read(range.offset, static_cast<std::size_t>(length));
        std::memcpy(region + range.offset, bytes.data(), bytes.size());
    } catch (...) {
        // Left as zeros: the parser finds nothing there.
    }
}

} // namespace

// Both members refer to the caller's source, which must outlive this object.
ExivSourceIo::ExivSourceIo(const ByteKit::ByteSource& byteSource) : source(byteSource), reader(byteSource) {}

ExivSourceIo::~ExivSourceIo() { munmap(); }

int ExivSourceIo::open() {
    reader.seek(0);
    atEnd = false;
    return 0;
}

int ExivSourceIo::close() {
    munmap();
    return 0;
}

Exiv2::DataBuf ExivSourceIo::read(long count) {
    // Never more than is left, whatever a damaged length field asks for.
    const std::uint64_t left = reader.size() - std::min(reader.position(), reader.size());
    Exiv2::DataBuf buffer(static_cast<long>(std::min<std::uint64_t>(std::max(count, 0L), left)));
    // The size is set to what really arrived, so a short read leaves no unread tail counted as
    // data.
    buffer.size_ = read(buffer.pData_, buffer.size_);
    return buffer;
}

long ExivSourceIo::read(Exiv2::byte* buffer, long count) {
    if (count <= 0) return 0;
    const std::size_t got = reader.read(buffer, static_cast<std::size_t>(count));
    if (got < static_cast<std::size_t>(count)) atEnd = true;
    return static_cast<long>(got);
}

int ExivSourceIo::getb() {
    Exiv2::byte byte = 0;
    return read(&byte, 1) == 1 ? byte : EOF;
}

void ExivSourceIo::transfer(Exiv2::BasicIo&) { throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "transfer"); }

// Returns 0 on success and 1 with the position unchanged on failure. The end itself is a valid
// target: in a 1000-byte file, -10 from the end lands on 990, while +10 fails and reports end of
// file.
int ExivSourceIo::seek(long offset, Position from) {
    const long base = from == beg ? 0 : from == cur ? tell() : static_cast<long>(size());
    long target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return 1;
    if (static_cast<std::uint64_t>(target) > reader.size()) {
        atEnd = true;
        return 1;
    }
    reader.seek(static_cast<std::uint64_t>(target));
    atEnd = false;
    return 0;
}

Exiv2::byte* ExivSourceIo::mmap(bool writeable) {
    if (writeable) throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "writeable mmap");
    // The region is built once; later calls return the same pointer until it is unmapped.
    if (mapped) return mapped;
    if (size() == 0) throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "mmap of nothing");
    // Anonymous memory: untouched pages cost nothing, and no page is backed by the file.
    void* region = ::mmap(nullptr, size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED) throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "mmap");
    mapped = static_cast<Exiv2::byte*>(region);
    copyIn(source, mapped, {0, leadingBytes});
    for (const Range& range : TIFFLayout(source).ranges()) {
        // Ranges wholly inside the leading part are already loaded; one that crosses its end is
        // copied whole.
        if (range.offset + range.length > leadingBytes) copyIn(source, mapped, range);
    }
    return mapped;
}

// `size()` has to give the same length as at mapping time. Clearing the pointer makes a repeated
// call do nothing and lets `mmap` build the region anew.
int ExivSourceIo::munmap() {
    if (mapped) ::munmap(mapped, size());
    mapped = nullptr;
    return 0;
}

} // namespace SelvoKit
