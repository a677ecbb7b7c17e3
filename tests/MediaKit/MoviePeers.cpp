/*
 * Describes movie files by way of ffprobe and ffmpeg, as a reference independent of the project's
 * own parser. streams() takes kind, tag, packet count, duration and rotation from ffprobe's JSON,
 * then adds packet hashes and times from a stream copy in ffmpeg's framemd5 format; the stream
 * index ties the two reports together.
 */
#include "MoviePeers.h"

#include "support/Program.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace MoviePeers {
namespace {

using TestSupport::runChecked;

// ffprobe's JSON gives some numbers as strings, durations among them, and can leave a field out.
// The callers pass null for a missing value, which comes out as -1.
double number(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::stod(value.get<std::string>());
    return -1;
}

} // namespace

std::vector<Stream> streams(const std::filesystem::path& file) {
    const nlohmann::json report = nlohmann::json::parse(
        runChecked({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
             "stream=codec_type,codec_tag_string,nb_read_packets,duration:stream_side_data=rotation", "-of", "json",
             file.string()})
            .output);
    std::vector<Stream> result;
    for (const nlohmann::json& entry : report.at("streams")) {
        Stream stream;
        stream.type = entry.value("codec_type", "");
        stream.codec = entry.value("codec_tag_string", "");
        stream.packets = static_cast<int>(number(entry.value("nb_read_packets", nlohmann::json())));
        stream.duration = number(entry.value("duration", nlohmann::json()));
        for (const nlohmann::json& side : entry.value("side_data_list", nlohmann::json::array()))
            if (side.contains("rotation")) stream.rotation = static_cast<int>(number(side.at("rotation")));
        result.push_back(stream);
    }

    std::istringstream lines(
        runChecked({"ffmpeg", "-v", "error", "-nostdin", "-i", file.string(), "-map", "0", "-c", "copy", "-f", "framemd5", "-"})
            .output);
    // "#tb 0: 1/12800", then per packet "stream, dts, pts, duration, size, hash[, side data]".
    std::vector<double> timeBases(result.size(), 0);
    for (std::string line; std::getline(lines, line);) {
        unsigned index = 0, numerator = 0, denominator = 1;
        // The time base lines precede the packets, so the factor is there when a packet needs it:
        // at 1/12800, 512 ticks are 0.04 seconds.
        if (std::sscanf(line.c_str(), "#tb %u: %u/%u", &index, &numerator, &denominator) == 3 && index < result.size()) {
            timeBases[index] = static_cast<double>(numerator) / denominator;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream parts(line);
        // Drops the blanks that line up the columns, so that hashes compare without padding.
        for (std::string field; std::getline(parts, field, ',');) fields.push_back(field.substr(field.find_first_not_of(' ')));
        index = static_cast<unsigned>(std::stoul(fields.at(0)));
        if (index >= result.size()) continue;
        result[index].hashes.push_back(fields.at(5));
        result[index].starts.push_back(std::stod(fields.at(1)) * timeBases[index]);
        // With B-frames, packets come in decoding order and the last line need not be the last
        // picture shown, so the end is the largest pts plus duration.
        result[index].end = std::max(result[index].end, (std::stod(fields.at(2)) + std::stod(fields.at(3))) * timeBases[index]);
        result[index].packetSeconds += std::stod(fields.at(3)) * timeBases[index];
    }
    return result;
}

Stream first(const std::vector<Stream>& streams, const std::string& type) {
    for (const Stream& stream : streams)
        if (stream.type == type) return stream;
    Stream none;
    none.type = "none";
    return none;
}

double seconds(const std::filesystem::path& file) {
    const nlohmann::json report = nlohmann::json::parse(
        runChecked({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "json", file.string()}).output);
    return number(report.at("format").value("duration", nlohmann::json()));
}

std::string decodingErrors(const std::filesystem::path& file) {
    // "-xerror" makes ffmpeg stop at an error, and the question mark in "0:a?" lets clips without
    // sound pass, while a missing picture is an error.
    const TestSupport::ProgramResult result = TestSupport::runProgram({"ffmpeg", "-v", "error", "-nostdin", "-xerror", "-i",
                                                                       file.string(), "-map", "0:v", "-map", "0:a?", "-f",
                                                                       "null", "-"});
    // A failure without a message gets a text of its own, so an empty result means both a zero
    // exit code and no error output.
    if (result.exitCode != 0 && result.errors.empty()) return "ffmpeg exited with " + std::to_string(result.exitCode);
    return result.errors;
}

} // namespace MoviePeers
