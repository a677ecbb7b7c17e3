#include "ByteKit/FileSource.h"
#include "MediaKit/BoxReader.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace MediaKit;

namespace {

// One box as ffprobe's trace reports it: type, parent type, size, and its end of header within the parent's
// payload (ffprobe counts the bytes read so far in the parent).
struct Seen {
    std::string type;
    std::string parent;
    std::uint64_t size;
    std::uint64_t headerEnd;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << seen.type << " in " << seen.parent << " size " << seen.size << " header end " << seen.headerEnd;
}

// Boxes whose payload is a plain list of boxes, with the payload bytes stepped over before the first one.
const std::map<std::string, std::uint64_t> containers = {
    {"moov", 0}, {"trak", 0}, {"edts", 0}, {"mdia", 0}, {"minf", 0},
    {"dinf", 0}, {"stbl", 0}, {"udta", 0}, {"meta", 4},
};

void walk(const BoxReader& reader, const std::vector<Box>& boxes, const std::string& parent, std::uint64_t start,
          std::vector<Seen>& seen) {
    for (const auto& box : boxes) {
        const std::string type = box.type.description();
        seen.push_back({type, parent, box.size, box.payloadOffset() - start});
        if (const auto skip = containers.find(type); skip != containers.end())
            walk(reader, reader.children(box, skip->second), type, box.payloadOffset() + skip->second, seen);
    }
}

// The text between `open` and the next `close` after `from`, moving `from` past it.
std::optional<std::string> between(const std::string& text, std::size_t& from, const std::string& open, char close) {
    const auto start = text.find(open, from);
    if (start == std::string::npos) return std::nullopt;
    const auto stop = text.find(close, start + open.size());
    if (stop == std::string::npos) return std::nullopt;
    from = stop + 1;
    return text.substr(start + open.size(), stop - start - open.size());
}

// Lines such as: type:'mvhd' parent:'moov' sz: 108 8 865
std::vector<Seen> traced(const std::string& trace) {
    std::vector<Seen> seen;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = 0;
        const auto type = between(line, at, "type:'", '\'');
        const auto parent = between(line, at, "parent:'", '\'');
        if (!type || !parent || (*parent != "root" && !containers.contains(*parent))) continue;
        std::istringstream numbers(line.substr(line.find("sz:", at) + 3));
        Seen box{*type, *parent, 0, 0};
        numbers >> box.size >> box.headerEnd;
        seen.push_back(box);
    }
    return seen;
}

} // namespace

TEST(BoxReaderPeer, WalksAnFfmpegMovieAsFfprobeDoes) {
    ASSERT_TRUE(TestSupport::hasProgram("ffmpeg") && TestSupport::hasProgram("ffprobe"));
    TestSupport::TempDir dir;
    const auto movie = (dir / "clip.mp4").string();
    const auto made = TestSupport::runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                               "testsrc=size=64x48:rate=10", "-t", "0.5", "-c:v", "mpeg4",
                                               "-metadata", "title=Selvo", movie});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const auto probe = TestSupport::runProgram({"ffprobe", "-v", "trace", movie});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    const auto expected = traced(probe.errors);
    ASSERT_GE(expected.size(), 10u);

    const BoxReader reader(std::make_shared<ByteKit::FileSource>(movie));
    std::vector<Seen> seen;
    walk(reader, reader.children(0, reader.size()), "root", 0, seen);
    EXPECT_EQ(seen, expected);
}
