// Sidecars for 2,000 RAW files in place, half of them beside an editor's sidecar that the rating is merged into,
// then the same hand-off again (every sidecar already reads as its rating). Target: under 1 s for the first.
// The shoot's folder may be given as the first argument (default: the temporary folder).

#include "SelvoKit/HandoffSidecars.h"
#include "SelvoKit/XMPSidecar.h"

#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

// A sidecar as Lightroom Classic leaves it after editing: develop settings, keywords, history.
std::string editorSidecar(int i) {
    std::string text = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 7.0-c000\">\n"
                       " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "  <rdf:Description rdf:about=\"\"\n"
                       "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                       "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                       "    xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\"\n"
                       "   xmp:Rating=\"2\"\n"
                       "   xmp:Label=\"Yellow\"\n";
    for (int setting = 0; setting < 120; ++setting)
        text += "   crs:Setting" + std::to_string(setting) + "=\"" + std::to_string((i + setting) % 100) + "\"\n";
    text += "   crs:ProcessVersion=\"15.4\">\n"
            "   <dc:subject>\n    <rdf:Bag>\n     <rdf:li>Wedding</rdf:li>\n     <rdf:li>Selvo Pick</rdf:li>\n"
            "    </rdf:Bag>\n   </dc:subject>\n"
            "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n";
    text += std::string(2048, ' ') + "\n<?xpacket end=\"w\"?>";
    return text;
}

void write(const std::filesystem::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary) << contents;
}

} // namespace

int main(int argc, char** argv) {
    TestSupport::TempDir temporary;
    const std::filesystem::path root = (argc > 1 ? std::filesystem::path(argv[1]) : temporary.path()) / "Shoot";
    std::filesystem::create_directories(root);
    constexpr int count = 2000;
    std::vector<SelvoKit::Shot> shots;
    SelvoKit::RatingsMap ratings;
    for (int i = 0; i < count; ++i) {
        const std::string id = "IMG_" + std::to_string(1000 + i);
        const auto raw = root / (id + ".CR3");
        write(raw, "RAW");
        if (i % 2 == 0) write(SelvoKit::XMPSidecar::url(raw), editorSidecar(i));
        shots.emplace_back(id, std::vector<std::filesystem::path>{raw});
        const auto flag = static_cast<SelvoKit::Rating::Flag>(i % 3);
        ratings.emplace(id, SelvoKit::Rating{i % 6, flag, SelvoKit::Rating::allLabels[i % 6]});
    }

    const auto timed = [&] {
        const auto start = std::chrono::steady_clock::now();
        const auto written = SelvoKit::Handoff::writeSidecars(shots, ratings);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return std::pair(written, seconds);
    };
    const auto [written, seconds] = timed();
    const auto [again, secondsAgain] = timed();
    std::printf("Sidecars for %d RAW files (%d merged into an editor's sidecar) in %s: %.3f s "
                "(target: under 1 s); the same again, nothing to change: %.3f s\n",
                static_cast<int>(written), count / 2, root.c_str(), seconds, secondsAgain);
    return written == count && again == count && seconds < 1 ? 0 : 1;
}
