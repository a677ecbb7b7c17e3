// Joins two 1 GB chapters and compares the time with ffmpeg's concat demuxer copying the same packets
// (`ffmpeg -f concat -safe 0 -i list -c copy`), in the same run on the same files. The join writes its file
// durably (fsync before the rename), ffmpeg does not, so ffmpeg is also timed with an fsync of its output.
// Run by hand from a Release build: build/release/bench/MediaKit/MovieJoinBench [rounds]

#include "ByteKit/FileSource.h"
#include "CameraClips.h"
#include "MediaKit/ClipJoin.h"
#include "MediaKit/MovieParser.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

using namespace MediaKit;

namespace {

void syncFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot sync " + file.string());
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const TestSupport::TempDir dir;
    const std::filesystem::path first = dir / "GX010042.MP4", second = dir / "GX020042.MP4";
    std::printf("making two chapters of about 1 GB...\n");
    CameraClips::make(first, 52);
    std::filesystem::copy_file(first, second);
    const std::uint64_t bytes = std::filesystem::file_size(first) + std::filesystem::file_size(second);
    std::ofstream(dir / "list.txt") << "file '" << first.string() << "'\nfile '" << second.string() << "'\n";
    CameraClips::warm(first);
    CameraClips::warm(second);

    std::vector<double> ours, ffmpeg, ffmpegSynced;
    for (int round = 0; round < rounds; ++round) {
        const std::filesystem::path peerOutput = dir / "ffmpeg.mp4", output = dir / "joined.mp4";
        double peer = 0;
        const double peerSynced = CameraClips::timed([&] {
            peer = CameraClips::timed([&] {
                TestSupport::runChecked({"ffmpeg", "-v", "error", "-y", "-nostdin", "-f", "concat", "-safe", "0", "-i",
                                         (dir / "list.txt").string(), "-c", "copy", peerOutput.string()});
            });
            syncFile(peerOutput);
        });
        std::filesystem::remove(peerOutput);

        ClipJoin::Result result;
        const double mine = CameraClips::timed([&] {
            std::vector<ClipJoin::Part> parts;
            for (const auto& file : {first, second})
                parts.push_back({file, MovieParser::parse(BoxReader(std::make_shared<ByteKit::FileSource>(file.string())))});
            result = ClipJoin::join(parts, output);
        });
        std::filesystem::remove(output);
        std::printf("round %d: join %.2f s (%d frames), ffmpeg %.2f s, ffmpeg with fsync %.2f s\n", round + 1, mine,
                    result.videoFrames, peer, peerSynced);
        ours.push_back(mine);
        ffmpeg.push_back(peer);
        ffmpegSynced.push_back(peerSynced);
    }
    const double mine = CameraClips::median(ours), peer = CameraClips::median(ffmpeg),
                 peerSynced = CameraClips::median(ffmpegSynced);
    std::printf("join of %.2f GB: %.2f s (%.0f MB/s); ffmpeg concat copy %.2f s, with fsync %.2f s\n", bytes / 1e9, mine,
                bytes / 1e6 / mine, peer, peerSynced);
    std::printf("ratio to ffmpeg %.2f, to ffmpeg with fsync %.2f (target at most 1.1); peak resident %.0f MiB (target "
                "under 100)\n",
                mine / peer, mine / peerSynced, CameraClips::peakResidentMiB());
    return 0;
}
