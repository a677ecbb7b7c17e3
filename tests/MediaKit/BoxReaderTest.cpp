/*
 * Checks how a BoxReader turns raw bytes into Box values: single headers first, then lists of
 * children, then the bytes of a box. The sources are small and built in memory, partly with a
 * BoxWriter, so the expected offsets can be worked out by hand. Damage shows as an empty optional,
 * a shorter list or a box marked truncated, while an oversized read throws a MediaError. A source
 * that only claims to be large tests that limit without using the memory.
 */
#include "ByteKit/MemorySource.h"
#include "MediaKit/BoxReader.h"
#include "MediaKit/BoxWriter.h"
#include "MediaKit/MediaError.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace MediaKit;
using ByteKit::Bytes;

namespace MediaKit {
// GoogleTest finds this overload through the namespace of its argument, so it has to stay in
// MediaKit; moved into the unnamed namespace below, it would no longer be used for failed
// comparisons.
void PrintTo(const Box& box, std::ostream* out) {
    *out << box.type.description() << " at " << box.offset << " header " << box.headerSize << " size " << box.size
         << (box.truncated ? " truncated" : "");
}
} // namespace MediaKit

namespace {

BoxReader readerOver(Bytes bytes) { return BoxReader(std::make_shared<ByteKit::MemorySource>(std::move(bytes))); }

// `bytes` placed at `offset` of a zero-filled buffer of `total` bytes.
Bytes placed(std::size_t total, std::size_t offset, const Bytes& bytes) {
    Bytes all(total, 0);
    std::copy(bytes.begin(), bytes.end(), all.begin() + static_cast<std::ptrdiff_t>(offset));
    return all;
}

// A source of any size that hands out zeros and remembers what it was asked for.
class SparseSource final : public ByteKit::ByteSource {
public:
    explicit SparseSource(std::uint64_t size) : size_(size) {}
    std::uint64_t size() const override { return size_; }
    long badReads() const override { return 0; }
    std::string descriptionForReport() const override { return "sparse"; }
    Bytes read(std::uint64_t offset, std::size_t count) const override {
        lastCount = count;
        // At most the first 64 bytes exist, so a request for gigabytes costs almost no memory: 10
        // bytes at offset 60 give 4. The offset is tested first because 64 - offset would wrap
        // around for larger ones.
        return offset < 64 ? Bytes(std::min<std::size_t>(count, 64 - offset), 0) : Bytes{};
    }
    mutable std::size_t lastCount = 0;

private:
    std::uint64_t size_;
};

// One header and the box it must give. Without a limit the end of the source is the bound; an
// empty `expected` means the header is refused.
struct HeaderCase {
    const char* name;
    std::size_t total;   // source size
    std::size_t at;      // where the header is placed and read
    Bytes header;
    std::optional<std::uint64_t> limit;
    std::optional<Box> expected;
};

// Limits are absolute offsets, so a size-zero box at 100 with limit 500 gets 400 bytes. A box that
// claims too much is cut to the bound and marked: 42 bytes under a limit of 32 give 32, and a
// claim of 100 at offset 8 of 64 bytes gives 56.
const HeaderCase headerCases[] = {
    {"plain", 64, 0, {0, 0, 0, 16, 'f', 't', 'y', 'p'}, {}, Box{"ftyp", 0, 8, 16, false}},
    {"size zero runs to the end", 1000, 100, {0, 0, 0, 0, 'm', 'd', 'a', 't'}, {}, Box{"mdat", 100, 8, 900, false}},
    {"size zero runs to the limit", 1000, 100, {0, 0, 0, 0, 'm', 'd', 'a', 't'}, 500, Box{"mdat", 100, 8, 400, false}},
    {"64-bit size", 64, 0, {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 24}, {}, Box{"mdat", 0, 16, 24, false}},
    {"64-bit size below its header", 64, 0, {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 12}, {}, {}},
    {"64-bit size with 15 bytes left", 15, 0, {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0}, {}, {}},
    {"64-bit size with a limit 12 bytes on", 64, 0, {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 24}, 12, {}},
    {"size below 8", 64, 0, {0, 0, 0, 4, 'f', 'r', 'e', 'e'}, {}, {}},
    {"reaches 10 bytes past the limit", 64, 0, {0, 0, 0, 42, 'f', 'r', 'e', 'e'}, 32, Box{"free", 0, 8, 32, true}},
    {"reaches past the source", 64, 8, {0, 0, 0, 100, 'f', 'r', 'e', 'e'}, {}, Box{"free", 8, 8, 56, true}},
    {"limit beyond the source is clamped", 64, 8, {0, 0, 0, 100, 'f', 'r', 'e', 'e'}, 1000, Box{"free", 8, 8, 56, true}},
    {"64-bit size that overflows", 64, 0, {0, 0, 0, 1, 'm', 'd', 'a', 't', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     {}, Box{"mdat", 0, 16, 64, true}},
    {"last 7 bytes before the limit", 64, 57, {0, 0, 0, 0, 'f', 'r', 'e'}, {}, {}},
    {"valid header but only 7 bytes before the limit", 64, 0, {0, 0, 0, 8, 'f', 'r', 'e', 'e'}, 7, {}},
    {"zero byte in the type", 64, 0, {0, 0, 0, 8, 'f', 0, 'e', 'e'}, {}, {}},
    {"byte 0x80 in the type", 64, 0, {0, 0, 0, 8, 'f', 0x80, 'e', 'e'}, {}, {}},
    {"byte 0xA8 in the type", 64, 0, {0, 0, 0, 8, 'f', 0xA8, 'e', 'e'}, {}, {}},
    {"copyright sign in the type", 64, 0, {0, 0, 0, 8, 0xA9, 'n', 'a', 'm'}, {}, Box{FourCC(0xA96E616Du), 0, 8, 8, false}},
};

} // namespace

TEST(BoxReader, ReadsHeaders) {
    for (const auto& c : headerCases) {
        const auto reader = readerOver(placed(c.total, c.at, c.header));
        EXPECT_EQ(reader.box(c.at, c.limit), c.expected) << c.name;
    }
    EXPECT_EQ(readerOver({}).box(0), std::nullopt);
    // Adding the 8 header bytes to this offset wraps around to 4, so a bounds test that simply
    // adds them would let it through.
    EXPECT_EQ(readerOver(Bytes(64)).box(UINT64_MAX - 3, UINT64_MAX), std::nullopt);
}

TEST(BoxReader, DerivedValues) {
    // The size includes the header: the payload starts at 100 + 16 and has 40 - 16 bytes.
    const Box box{"mdat", 100, 16, 40, false};
    EXPECT_EQ(box.payloadOffset(), 116u);
    EXPECT_EQ(box.payloadSize(), 24u);
    EXPECT_EQ(box.end(), 140u);
}

TEST(BoxReader, ListsChildrenUntilDamage) {
    BoxWriter writer;
    writer.box("ftyp", [](BoxWriter& body) { body.zeros(8); });
    writer.box("moov", [](BoxWriter& moov) {
        moov.box("mvhd", [](BoxWriter& body) { body.zeros(4); });
        moov.box("trak", [](BoxWriter&) {});
    });
    writer.u32(50); // reaches 10 bytes past the end of the data
    writer.fourCC("free");
    writer.zeros(32);
    const auto reader = readerOver(writer.data);

    // ftyp takes 8 + 8 = 16 bytes and moov 8 + 12 + 8 = 28, so the last box starts at 44, with 40
    // bytes left of the 50 it claims.
    const auto top = reader.children(0, reader.size());
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0], (Box{"ftyp", 0, 8, 16, false}));
    EXPECT_EQ(top[1], (Box{"moov", 16, 8, 28, false}));
    EXPECT_EQ(top[2], (Box{"free", 44, 8, 40, true}));

    const auto inside = reader.children(top[1]);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0], (Box{"mvhd", 24, 8, 12, false}));
    EXPECT_EQ(inside[1], (Box{"trak", 36, 8, 8, false}));
    // Skipping 12 payload bytes steps exactly over mvhd and lands on trak at 36. A skip of 100
    // passes the end of moov's 20 payload bytes and finds nothing.
    EXPECT_EQ(reader.children(top[1], 12), std::vector<Box>{inside[1]});
    EXPECT_TRUE(reader.children(top[1], 100).empty());

    // A size-zero box ends the list; garbage ends it before anything is appended.
    const auto sized0 = readerOver(Bytes{0, 0, 0, 8, 'f', 'r', 'e', 'e', 0, 0, 0, 0, 'm', 'd', 'a', 't', 1, 2, 3});
    EXPECT_EQ(sized0.children(0, sized0.size()).size(), 2u);
    EXPECT_TRUE(readerOver(Bytes(64, 0xFF)).children(0, 64).empty());
    // A range that starts after its end is empty rather than an error.
    EXPECT_TRUE(reader.children(40, 8).empty());
}

TEST(BoxReader, PayloadAndWhole) {
    BoxWriter writer;
    writer.box("free", [](BoxWriter& body) { body.bytes(Bytes{1, 2, 3}); });
    const auto reader = readerOver(writer.data);
    const Box box = *reader.box(0);
    EXPECT_EQ(reader.payload(box), (Bytes{1, 2, 3}));
    EXPECT_EQ(reader.whole(box), writer.data);
    EXPECT_EQ(reader.data(8, 2), (Bytes{1, 2}));

    // A box cut short by the end of the source gives what is there.
    const Box claimed{"free", 0, 8, 100, false};
    EXPECT_EQ(reader.payload(claimed), (Bytes{1, 2, 3}));

    // A hand-made box whose size is below its header has no payload.
    EXPECT_TRUE(reader.payload(Box{"mdat", 0, 16, 8, true}).empty());
}

TEST(BoxReader, RefusesImplausiblyLargeReads) {
    auto source = std::make_shared<SparseSource>(std::uint64_t{1} << 33);
    const BoxReader reader(source);
    const std::uint64_t limit = BoxReader::largestRead;

    // The limit applies to the bytes read, not to the box size: without its 8-byte header this box
    // has limit - 1 bytes and passes, while the next has exactly limit and is refused.
    EXPECT_NO_THROW(reader.payload(Box{"stsz", 0, 8, limit - 1 + 8, false}));
    EXPECT_EQ(source->lastCount, limit - 1);
    try {
        reader.payload(Box{"stsz", 0, 8, limit + 8, false});
        FAIL() << "read an implausibly large payload";
    } catch (const MediaError& error) {
        EXPECT_EQ(error, MediaError::malformed("stsz box is implausibly large"));
    }
    // Here the header is read too, so the box size itself is held against the limit.
    EXPECT_NO_THROW(reader.whole(Box{"mdat", 0, 8, limit - 1, false}));
    EXPECT_THROW(reader.whole(Box{"mdat", 0, 8, limit, false}), MediaError);
}
