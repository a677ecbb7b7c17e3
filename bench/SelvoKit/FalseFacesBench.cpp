// Faces claimed on photos without people: buildings, details of façades and reliefs, animals, landscapes and
// textures that derive-scenes.py makes from pictures of Debian packages, each checked at the working size with
// its 2,048-pixel preview for the eye test. Beside the checks' count, the count that the detector's lowered
// threshold gives without confirmation (every detection scoring -0.3 or more). The figures of the held-out
// half (by source picture) are the ones to quote; the other half tuned the confirmation.
//   FalseFacesBench [SCENES-FOLDER]   (default: the shared data's "scenes")

#include "SelvoKit/Assessor.h"
#include "SelvoKit/DlibFaceDetector.h"
#include "SelvoKit/DlibFaceEngine.h"
#include "SelvoKit/ImageFile.h"

#include "support/Fixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double target = 2; // photos claiming a face, per 100

// The source picture of a derived photo: its name without the suffix of a crop.
std::string source(std::string name) {
    for (const std::string suffix : {"-left", "-right", "-centre"}) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

// Photos of a source picture all fall in one half: by the parity of its name's FNV-1a hash.
bool heldOut(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : source(name)) hash = (hash ^ c) * 16777619u;
    return hash % 2 == 1;
}

// Whether every detection of today's lowered threshold, confirmed or not, gives a face of the size rule.
bool claimedUnconfirmed(SelvoKit::DlibFaceEngine& engine, const SelvoKit::Image& working) {
    const auto grey = SelvoKit::greyImage(working, working.width(), working.height());
    const auto found =
        engine.find(grey, SelvoKit::Assessor::smallestFace, SelvoKit::DlibFaceDetector::detectionThreshold);
    return std::any_of(found.begin(), found.end(), [&](const SelvoKit::FoundFace& face) {
        return face.width >= SelvoKit::Assessor::smallestFace * grey.width;
    });
}

struct Half {
    int photos = 0;
    int claimed = 0;
    int claimedUnconfirmed = 0;
    std::vector<std::string> names; // of the photos claiming a face

    double perHundred(int count) const { return photos ? 100.0 * count / photos : 0; }
    void print(const char* what) const {
        std::printf("%-9s %3d photos: %5.2f per 100 claim a face (%d; target at most %.0f), %5.2f per 100 without "
                    "confirmation (%d)\n",
                    what, photos, perHundred(claimed), claimed, target, perHundred(claimedUnconfirmed),
                    claimedUnconfirmed);
        for (const auto& name : names) std::printf("          claims a face: %s\n", name.c_str());
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : TestSupport::sharedData("scenes");
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".jpg") files.push_back(entry.path());
        }
    }
    if (files.empty()) {
        std::printf("no photos under %s: make them with bench/SelvoKit/derive-scenes.py %s\n", folder.c_str(),
                    folder.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());

    SelvoKit::DlibFaceEngine engine;
    Half halves[2];
    for (const auto& file : files) {
        const auto working = SelvoKit::ImageFile::decode(file, SelvoKit::Assessor::workingPixels);
        if (!working) continue;
        const auto assessment = SelvoKit::Assessor::assess(*working, 1, [&]() -> std::optional<SelvoKit::ShotPreview> {
            auto larger = SelvoKit::ImageFile::decode(file, SelvoKit::Assessor::facePixels);
            if (!larger) return std::nullopt;
            return SelvoKit::ShotPreview{std::make_shared<const SelvoKit::Image>(std::move(*larger)), 1};
        });
        const std::string name = file.stem().string();
        auto& half = halves[heldOut(name) ? 1 : 0];
        ++half.photos;
        if (assessment.faces > 0) {
            ++half.claimed;
            half.names.push_back(name);
        }
        if (claimedUnconfirmed(engine, *working)) ++half.claimedUnconfirmed;
    }
    Half all;
    for (const auto& half : halves) {
        all.photos += half.photos;
        all.claimed += half.claimed;
        all.claimedUnconfirmed += half.claimedUnconfirmed;
    }
    halves[1].print("held out");
    halves[0].print("tuning");
    all.print("all");
    return halves[1].perHundred(halves[1].claimed) <= target ? 0 : 1;
}
