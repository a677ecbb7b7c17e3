#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What ffmpeg and ffprobe make of a movie file.
namespace MoviePeers {

struct Stream {
    std::string type; // "video", "audio", "data"
    std::string codec; // the sample-entry code
    int packets = 0;   // counted by reading them
    double duration = 0;       // as ffprobe reports it, edits applied
    double packetSeconds = 0;  // the sum of the packets' durations
    int rotation = 0;
    std::vector<std::string> hashes; // every packet copied unchanged, as ffmpeg's MD5 of it
    std::vector<double> starts;      // every packet's decoding time in seconds
    double end = 0;                  // when the last packet stops being shown, in seconds

    bool operator==(const Stream&) const = default;
};

// The file's streams in order.
std::vector<Stream> streams(const std::filesystem::path& file);

// The first stream of a type ("video", "audio", "data"); an empty one of type "none" when there is none.
Stream first(const std::vector<Stream>& streams, const std::string& type);

// The file's length as ffprobe reports it, in seconds.
double seconds(const std::filesystem::path& file);

// ffmpeg's complaints when decoding the video and sound with errors fatal; empty for a clean file.
std::string decodingErrors(const std::filesystem::path& file);

} // namespace MoviePeers
