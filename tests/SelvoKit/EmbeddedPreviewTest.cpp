/*
 * Checks that the preview decoder finds the right JPEG inside a large file without reading too
 * much of it at once. Files are built in memory from zeros with a small blue thumbnail near the
 * start and a larger four-coloured preview further on. A watching source records the largest read,
 * so a test can check both the decoded picture and the memory bound.
 */
#include "SelvoKit/EmbeddedPreview.h"

#include "Pictures.h"

#include "ByteKit/MemorySource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

using namespace SelvoKit;

namespace {

constexpr std::size_t MiB = 1024 * 1024;

// A byte source over memory that remembers its largest read.
class WatchedSource final : public ByteKit::ByteSource {
public:
    explicit WatchedSource(ByteKit::Bytes bytes) : source(std::move(bytes)) {}
    std::uint64_t size() const override { return source.size(); }
    long badReads() const override { return 0; }
    std::string descriptionForReport() const override { return "watched"; }
    ByteKit::Bytes read(std::uint64_t offset, std::size_t count) const override {
        largest = std::max(largest.load(), count);
        return source.read(offset, count);
    }
    // Mutable because `read` is const; it records the count asked for, even if fewer bytes come
    // back.
    mutable std::atomic<std::size_t> largest{0};

private:
    ByteKit::MemorySource source;
};

// `size` zero bytes with the given JPEG streams at the given offsets.
ByteKit::Bytes withPictures(std::size_t size, const std::vector<Pictures::Embedded>& pictures) {
    // The buffer does not grow, so each offset plus its JPEG's length must fit in `size`.
    ByteKit::Bytes bytes(size, 0);
    for (const auto& picture : pictures) std::memcpy(bytes.data() + picture.offset, picture.jpeg.data(), picture.jpeg.size());
    return bytes;
}

const ByteKit::Bytes& thumbnail() {
    static const auto jpeg = Pictures::jpeg(Pictures::filled(160, 120, Pictures::blue));
    return jpeg;
}

const ByteKit::Bytes& preview() {
    static const auto jpeg = Pictures::jpeg(Pictures::quadrants(1200, 800));
    return jpeg;
}

// The preview with `padding` zero bytes at the end of its scan, which decoders step over with a warning.
ByteKit::Bytes paddedPreview(std::size_t padding) {
    ByteKit::Bytes jpeg = preview();
    // A JPEG ends in a two-byte end marker; inserting before it keeps the padding inside the
    // stream.
    jpeg.insert(jpeg.end() - 2, padding, 0);
    return jpeg;
}

// At a limit of 400 the 1200 x 800 preview comes out 400 wide, red at upper left and white at
// lower right. The plain blue thumbnail fails the colour checks, so decoding the wrong picture is
// noticed.
bool isPreview(const std::optional<Image>& image) {
    return image && image->width() == 400 && Pictures::near(Pictures::colourAt(*image, 0.25, 0.25), Pictures::red) &&
           Pictures::near(Pictures::colourAt(*image, 0.75, 0.75), Pictures::white);
}

} // namespace

TEST(EmbeddedPreview, ALargeFileIsSearchedAWindowAtATime) {
    const WatchedSource source(withPictures(40 * MiB, {{4096, thumbnail()}, {30 * MiB, preview()}}));
    EXPECT_TRUE(isPreview(EmbeddedPreview::decode(source, 400)));
    EXPECT_LE(source.largest, 12 * MiB);
}

TEST(EmbeddedPreview, PicturesAcrossTheEndsOfWindowsAreFound) {
    struct Case {
        std::string what;
        std::size_t offset;
        ByteKit::Bytes jpeg;
    };
    const Case cases[] = {
        {"data across the first window's end", 12 * MiB - 2000, preview()},
        {"header across the first window's end", 12 * MiB - 100, preview()},
        {"header across a later window's end", 23 * MiB - 100, preview()},
        {"longer than a window", 5 * MiB, paddedPreview(13 * MiB)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A further MiB of zeros follows the picture, so it never ends exactly at the end of the
        // file.
        const WatchedSource source(withPictures(c.offset + c.jpeg.size() + MiB, {{4096, thumbnail()}, {c.offset, c.jpeg}}));
        EXPECT_TRUE(isPreview(EmbeddedPreview::decode(source, 400)));
        // A picture longer than a window may need larger reads: the padded one, just over 13 MiB,
        // allows a little over 26 MiB. The others stay at 12 MiB.
        EXPECT_LE(source.largest, std::max(12 * MiB, 2 * c.jpeg.size()));
    }
}
