#include "MoviePeers.h"

#include "support/Program.h"

#include <nlohmann/json.hpp>

#include <sstream>
#include <stdexcept>

namespace MoviePeers {
namespace {

TestSupport::ProgramResult run(const std::vector<std::string>& arguments) {
    TestSupport::ProgramResult result = TestSupport::runProgram(arguments);
    if (result.exitCode != 0) throw std::runtime_error(arguments.front() + " failed: " + result.errors);
    return result;
}

double number(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::stod(value.get<std::string>());
    return -1;
}

} // namespace

std::vector<Stream> streams(const std::filesystem::path& file) {
    const nlohmann::json report = nlohmann::json::parse(
        run({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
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
        run({"ffmpeg", "-v", "error", "-nostdin", "-i", file.string(), "-map", "0", "-c", "copy", "-f", "framemd5", "-"})
            .output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t index = std::stoul(line.substr(0, line.find(',')));
        if (index < result.size()) result[index].hashes.push_back(line.substr(line.rfind(',') + 2));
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

std::string decodingErrors(const std::filesystem::path& file) {
    const TestSupport::ProgramResult result = TestSupport::runProgram({"ffmpeg", "-v", "error", "-nostdin", "-xerror", "-i",
                                                                       file.string(), "-map", "0:v", "-map", "0:a?", "-f",
                                                                       "null", "-"});
    if (result.exitCode != 0 && result.errors.empty()) return "ffmpeg exited with " + std::to_string(result.exitCode);
    return result.errors;
}

} // namespace MoviePeers
