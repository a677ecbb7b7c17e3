/*
 * Makes real movie files for the tests by running ffmpeg on generated pictures and tones, and
 * patches some of them afterwards. A clip name or chapter kind becomes an argument list, ffmpeg
 * writes the result into one shared temporary folder, and static tables remember the paths, so a
 * repeated request starts no program. The action-camera chapters go through three stages: a
 * recording, a rewrite that adds a telemetry track, and a stream copy that adds a data track. An
 * unknown name throws std::invalid_argument.
 */
#include "MovieClips.h"

#include "ByteKit/FileSource.h"
#include "ByteKit/MemorySource.h"
#include "MediaKit/BoxWriter.h"
#include "MediaKit/MovieParser.h"
#include "MediaKit/MovieWriter.h"
#include "support/Files.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace MovieClips {
namespace {

// Constructed on first use and shared by the clips, chapters and scratch folders, so the paths
// handed out stay good until static objects are destroyed.
TestSupport::TempDir& folder() {
    static TestSupport::TempDir dir;
    return dir;
}

// Puts the common options in front, so callers pass only inputs, mappings, codecs and the output;
// "-nostdin" keeps ffmpeg from reading the test runner's input.
void ffmpeg(std::vector<std::string> arguments, const std::filesystem::path& workingFolder = {}) {
    arguments.insert(arguments.begin(), {"ffmpeg", "-v", "error", "-y", "-nostdin"});
    TestSupport::runChecked(arguments, workingFolder);
}

// The picture becomes input 0 and the tone input 1, which is why the recipes map "0:v" and "1:a".
std::vector<std::string> source(const char* seconds) {
    return {"-f", "lavfi", "-i", std::string("testsrc2=s=160x120:r=25:d=") + seconds,
            "-f", "lavfi", "-i", std::string("sine=f=440:r=48000:d=") + seconds};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-pix_fmt", "yuv420p"};
const std::vector<std::string> hevc = {"-c:v", "libx265", "-x265-params", "log-level=error", "-tag:v", "hvc1",
                                       "-g", "25", "-pix_fmt", "yuv420p"};
const std::vector<std::string> aac = {"-c:a", "aac", "-b:a", "64k"};
const std::vector<std::string> pcm = {"-c:a", "pcm_s16le"};

// Turns a name into ffmpeg arguments without the output path. It can call back into clip(), as
// "rotated.mp4" needs another clip for its input.
std::vector<std::string> recipe(const std::string& name) {
    const std::vector<std::string> both = source("1") + std::vector<std::string>{"-map", "0:v", "-map", "1:a"};
    if (name == "h264-aac.mp4") return both + h264 + aac;
    if (name == "h264-nob-aac.mp4") return both + h264 + aac + std::vector<std::string>{"-bf", "0"};
    if (name == "hevc-aac.mp4") return both + hevc + aac;
    if (name == "h264-pcm.mov") return both + h264 + pcm;
    if (name == "h264-adpcm.mov") return both + h264 + std::vector<std::string>{"-c:a", "adpcm_ima_wav"};
    // ffmpeg keeps the last value given for an option, so this "-x265-params" replaces the one in
    // hevc and has to repeat the log level.
    if (name == "hevc-pcm.mov") return both + hevc + pcm + std::vector<std::string>{"-x265-params", "log-level=error:bframes=0"};
    if (name == "rotated.mp4") // ffmpeg turns only copied streams
        return {"-i", clip("h264-aac.mp4").string(), "-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=90"};
    if (name == "fragmented.mp4") return both + h264 + aac + std::vector<std::string>{"-movflags", "frag_keyframe+empty_moov"};
    if (name == "faststart.mp4") return both + h264 + aac + std::vector<std::string>{"-movflags", "+faststart"};
    if (name == "h264.mp4") return source("1") + std::vector<std::string>{"-map", "0:v"} + h264;
    if (name == "h264-slices.mp4")
        return source("1") + std::vector<std::string>{"-map", "0:v"} + h264 + std::vector<std::string>{"-x264-params", "slices=4"};
    if (name == "aac.m4a") return source("1") + std::vector<std::string>{"-map", "1:a"} + aac;
    // The settings of "h264-nob-aac.mp4" and "hevc-pcm.mov" with one thing changed, as another camera's.
    const std::vector<std::string> video = source("1") + std::vector<std::string>{"-map", "0:v"};
    if (name == "h264-sps3.mp4") return video + h264 + std::vector<std::string>{"-bf", "0", "-x264-params", "sps-id=3"};
    if (name == "h264-refs16.mp4") return video + h264 + std::vector<std::string>{"-bf", "0", "-x264-params", "ref=16"};
    if (name == "hevc-poc6.mp4") return video + hevc + std::vector<std::string>{"-x265-params", "log-level=error:bframes=0:log2-max-poc-lsb=6"};
    if (name == "hevc-layers.mp4") return video + hevc + std::vector<std::string>{"-x265-params", "log-level=error:temporal-layers=1"};
    throw std::invalid_argument("no such clip: " + name);
}

// Adds a telemetry track of 0.4-second samples to a one-second clip, its last sample running past the video.
void addTelemetry(const std::filesystem::path& from, const std::filesystem::path& to) {
    using namespace MediaKit;
    Movie movie = read(from);
    const ByteRange range = movie.mediaRange();
    // The writer gets the old media bytes as a piece that starts at 0, so file offsets become
    // offsets from the start of that range: with media starting at 40, a sample at 140 moves to
    // 100.
    for (Track& track : movie.tracks)
        for (Sample& sample : track.samples) sample.offset -= range.lowerBound;
    BoxWriter entry;
    entry.box("gpmd", [](BoxWriter& b) {
        b.zeros(6);
        b.u16(1); // data reference index
        b.zeros(4);
    });
    Track telemetry{.trackID = 4, .kind = Track::Kind::other, .timescale = 1000, .sampleEntry = entry.data,
                    .codec = "gpmd", .handler = "meta"};
    const std::uint32_t sampleSize = 48;
    // These offsets continue where the old media ends, since the samples are the second piece
    // given to the writer: range.length() plus 0, 48 and 96. Three times 400 at timescale 1000
    // makes 1.2 seconds.
    for (std::uint32_t i = 0; i < 3; ++i) telemetry.samples.push_back({range.length() + i * sampleSize, sampleSize, 400});
    movie.tracks.push_back(telemetry);
    const auto samples = std::make_shared<ByteKit::MemorySource>(ByteKit::Bytes(3 * sampleSize, 'G'));
    MovieWriter::write(movie, {{open(from), range}, {samples, {0, 3 * sampleSize}}}, to);
}

// Gives the AAC description's decoder configuration other buffer size and bit rates, as another chapter of the
// same recording has.
void changeBitRates(const std::filesystem::path& file) {
    // The bytes are changed in place and their number stays the same, so box sizes and sample
    // offsets in the file still hold.
    ByteKit::Bytes bytes = TestSupport::fileBytes(file);
    const std::string esds = "esds";
    auto at = static_cast<std::size_t>(std::search(bytes.begin(), bytes.end(), esds.begin(), esds.end()) - bytes.begin());
    if (at == bytes.size()) throw std::runtime_error("no esds in " + file.string());
    // Takes the position of a descriptor's tag and returns that of its first content byte. For 03
    // 80 80 80 22 it steps over the three bytes with the high bit set, stops at 22 and returns the
    // position after it.
    const auto skipDescriptorHeader = [&](std::size_t p) {
        for (++p; bytes.at(p) & 0x80;) ++p; // the tag, then a length of 7 bits a byte
        return p + 1;
    };
    const std::size_t decoder = skipDescriptorHeader(skipDescriptorHeader(at + 8) + 3); // after the stream id and flags
    // Leaves bytes 0 and 1, the object and stream type, alone and changes the next 11: 3 of buffer
    // size, 4 of maximum and 4 of average bit rate. The mask runs from 0x5C to 0x66 and is never
    // zero, so each of them does change.
    for (std::size_t i = 2; i < 13; ++i) bytes.at(decoder + i) ^= static_cast<std::uint8_t>(0x5A + i);
    TestSupport::writeFile(file, bytes);
}

} // namespace

const std::filesystem::path& clip(const std::string& name) {
    static std::map<std::string, std::filesystem::path> made;
    if (const auto found = made.find(name); found != made.end()) return found->second;
    const std::filesystem::path file = folder() / "clips" / name;
    std::filesystem::create_directories(file.parent_path());
    ffmpeg(recipe(name) + std::vector<std::string>{file.string()});
    // Reached only once ffmpeg has returned, so a recipe that throws leaves no entry. References
    // into a std::map survive later insertions, so the returned one stays valid.
    return made[name] = file;
}

const std::vector<std::filesystem::path>& chapters(const std::string& kind) {
    static std::map<std::string, std::vector<std::filesystem::path>> made;
    if (const auto found = made.find(kind); found != made.end()) return found->second;
    const std::filesystem::path dir = folder() / ("chapters-" + kind);
    std::filesystem::create_directories(dir);
    // The segment muxer cuts at key frames, so the expression forces one at 0 s, 1 s and so on: at
    // t = 1 one frame has been forced, and gte(1, 1) holds.
    const std::vector<std::string> cut = {"-force_key_frames", "expr:gte(t,n_forced)", "-f", "segment",
                                          "-segment_time", "1", "-reset_timestamps", "1", "-segment_start_number", "1"};
    const std::vector<std::string> both = source("2") + std::vector<std::string>{"-map", "0:v", "-map", "1:a"};
    std::vector<std::filesystem::path> files;
    if (kind == "mp4") {
        // The output pattern is relative, so ffmpeg runs inside dir; segment number 1 gives "GX01"
        // followed by the fixed "0042".
        ffmpeg(both + h264 + aac + cut + std::vector<std::string>{"-segment_format", "mp4", "GX%02d0042.MP4"}, dir);
        files = {dir / "GX010042.MP4", dir / "GX020042.MP4"};
    } else if (kind == "mov") {
        ffmpeg(both + h264 + pcm + std::vector<std::string>{"-timecode", "01:00:00:00"} + cut +
                   std::vector<std::string>{"-segment_format", "mov", "C%04d.MOV"},
               dir);
        files = {dir / "C0001.MOV", dir / "C0002.MOV"};
    } else {
        throw std::invalid_argument("no such chapters: " + kind);
    }
    return made[kind] = files;
}

const std::vector<std::filesystem::path>& actionCamera() {
    static std::vector<std::filesystem::path> made;
    if (!made.empty()) return made;
    const std::filesystem::path dir = folder() / "action-camera";
    std::filesystem::create_directories(dir);
    // With the packet size of 16 used below, 64 bytes give the data track 4 packets.
    const ByteKit::Bytes state(64, 'S');
    TestSupport::writeFile(dir / "state.bin", state);
    // The timecodes start at second 01 and second 02, so the one-second chapters follow on from
    // each other.
    for (const std::string chapter : {"01", "02"}) {
        const std::filesystem::path recorded = dir / ("recorded" + chapter + ".mov");
        ffmpeg(source("1") + std::vector<std::string>{"-map", "0:v", "-map", "1:a"} + h264 + aac +
               std::vector<std::string>{"-timecode", "01:00:" + chapter + ":00", "-f", "mov", recorded.string()});
        const std::filesystem::path withTelemetry = dir / ("telemetry" + chapter + ".mov");
        addTelemetry(recorded, withTelemetry);
        const std::filesystem::path file = dir / ("GX" + chapter + "0042.MOV");
        // The first input's streams come first: picture, sound, timecode and telemetry are outputs
        // 0 to 3, so "-tag:4" names the data stream.
        ffmpeg({"-i", withTelemetry.string(), "-f", "data", "-raw_packet_size", "16", "-i", (dir / "state.bin").string(),
                "-map", "0", "-map", "1", "-c", "copy", "-tag:4", "fdsc", "-f", "mov", file.string()});
        made.push_back(file);
    }
    changeBitRates(made[1]);
    return made;
}

std::filesystem::path scratch() {
    static int count = 0;
    const std::filesystem::path dir = folder() / ("scratch-" + std::to_string(++count));
    std::filesystem::create_directories(dir);
    return dir;
}

std::shared_ptr<const ByteKit::ByteSource> open(const std::filesystem::path& file) {
    return std::make_shared<ByteKit::FileSource>(file.string());
}

MediaKit::Movie read(const std::filesystem::path& file) { return MediaKit::MovieParser::parse(MediaKit::BoxReader(open(file))); }

} // namespace MovieClips
