#include "JPEGSamples.h"
#include "MediaKit/RAWPreview.h"

#include <gtest/gtest.h>

using namespace MediaKit;

// Streams hidden in every segment of one long header are tried only up to a bound; a real picture after them
// is still found.
TEST(RAWPreviewSearchBound, FindsThePictureAfterStreamsHiddenInEverySegment) {
    ByteKit::Bytes data{0xFF, 0xD8};
    for (int i = 0; i < 5000; ++i) data.insert(data.end(), {0xFF, 0xE1, 0x00, 0x04, 0xFF, 0xD8});
    const auto start = static_cast<std::int64_t>(data.size());
    const ByteKit::Bytes picture = JPEGSamples::encoded({}, 32, 16);
    data.insert(data.end(), picture.begin(), picture.end());

    const auto found = RAWPreview::candidates(data);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].range, (RAWPreview::ByteRange{start, start + static_cast<std::int64_t>(picture.size())}));
    EXPECT_FALSE(found[0].incomplete);
}
