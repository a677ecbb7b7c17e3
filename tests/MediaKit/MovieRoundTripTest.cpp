/*
 * Copies sample clips through the parser and the writer and lets ffmpeg and ffprobe judge the
 * result, so a mistake shared by parser and writer cannot hide itself. The parameterised test
 * handles one clip per run: parse, write the whole media range, then compare input and output
 * stream by stream. The last test sends a rotated clip through joining, repair without a reference
 * and repair with one, and looks only at the rotation.
 */
#include "ByteKit/MemorySource.h"
#include "MediaKit/BoxReader.h"
#include "MediaKit/ClipJoin.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/MovieWriter.h"
#include "MediaKit/VideoRepair.h"
#include "MovieClips.h"
#include "MoviePeers.h"
#include "support/Files.h"

#include <gtest/gtest.h>

using namespace MediaKit;
using ByteKit::Bytes;

namespace {

class RoundTrip : public testing::TestWithParam<std::string> {};

} // namespace

// A clip read and written again has every packet, its timing and its rotation.
TEST_P(RoundTrip, KeepsEveryPacket) {
    const std::filesystem::path input = MovieClips::clip(GetParam());
    const ByteKit::Bytes before = TestSupport::fileBytes(input);
    const auto source = MovieClips::open(input);
    const Movie movie = MovieParser::parse(BoxReader(source));
    const std::filesystem::path output = MovieClips::scratch() / "out.mp4";
    MovieWriter::write(movie, source, movie.mediaRange(), output);

    EXPECT_EQ(MoviePeers::decodingErrors(output), "");
    std::vector<MoviePeers::Stream> expected = MoviePeers::streams(input);
    // Data streams are not expected in the output. They go before the comparison, because the loop
    // below pairs streams by index.
    std::erase_if(expected, [](const MoviePeers::Stream& s) { return s.type == "data"; });
    const std::vector<MoviePeers::Stream> written = MoviePeers::streams(output);
    // Fatal on a mismatch, since the loop reads written[i] for each expected stream.
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written[i].codec, expected[i].codec);
        EXPECT_EQ(written[i].packets, expected[i].packets) << written[i].type;
        // ffprobe's durations are rounded, so a millisecond of difference is allowed; packet
        // counts and hashes must match exactly.
        EXPECT_NEAR(written[i].duration, expected[i].duration, 0.001) << written[i].type;
        EXPECT_EQ(written[i].rotation, expected[i].rotation);
        EXPECT_EQ(written[i].hashes, expected[i].hashes) << written[i].type;
    }
    EXPECT_EQ(TestSupport::fileBytes(input), before);
}

INSTANTIATE_TEST_SUITE_P(Clips, RoundTrip,
                         testing::Values("h264-aac.mp4", "h264-nob-aac.mp4", "hevc-aac.mp4", "h264-pcm.mov",
                                         "hevc-pcm.mov", "h264-adpcm.mov", "rotated.mp4", "faststart.mp4", "h264.mp4"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest takes no dashes or dots in a parameter's name, so
                             // "h264-aac.mp4" becomes "h264aacmp4". Clips must still differ once
                             // these are dropped.
                             std::string name;
                             for (const char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// A phone clip stays turned through joining, trimming and rebuilding.
TEST(RoundTrip, RotationSurvivesJoinTrimAndRebuild) {
    const std::filesystem::path rotated = MovieClips::clip("rotated.mp4");
    // Without this check a clip that reads as unrotated would only show up as three confusing
    // failures at the end.
    ASSERT_EQ(MoviePeers::first(MoviePeers::streams(rotated), "video").rotation, 90);
    const std::filesystem::path folder = MovieClips::scratch();
    // The copy has the same bytes, so the one parsed movie describes both inputs of the join.
    std::filesystem::copy_file(rotated, folder / "second.mp4");
    const auto source = MovieClips::open(rotated);
    const Movie movie = MovieParser::parse(BoxReader(source));

    ClipJoin::join({{rotated, movie}, {folder / "second.mp4", movie}}, folder / "joined.mp4");
    VideoRepair().repair(source, nullptr, folder / "trimmed.mp4");
    Bytes withoutIndex = TestSupport::fileBytes(rotated);
    // Cutting at the start of moov removes the index and whatever follows it. Media is left to
    // rebuild from only if it lies ahead of moov in this clip.
    withoutIndex.resize(static_cast<std::size_t>(MovieParser::layout(BoxReader(source)).moov->offset));
    VideoRepair().repair(std::make_shared<ByteKit::MemorySource>(withoutIndex), source, folder / "rebuilt.mp4");
    for (const char* name : {"joined.mp4", "trimmed.mp4", "rebuilt.mp4"})
        EXPECT_EQ(MoviePeers::first(MoviePeers::streams(folder / name), "video").rotation, 90) << name;
}
