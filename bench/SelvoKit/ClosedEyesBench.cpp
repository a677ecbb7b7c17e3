// Closed-eye accuracy of the checks on face photos with eyes closed and open (shared data, read at run time):
// each face scaled to 400 pixels high in a 1200 × 800 grey picture, checked at the working size with the whole
// picture as the larger preview. The faces at odd places of each folder's name order are held out (the figures
// to quote); those at even places tuned the thresholds.

#include "FacePictures.h"

#include "SelvoKit/AreaResize.h"
#include "SelvoKit/Assessor.h"

#include "support/Fixtures.h"

#include <cstdio>
#include <memory>

namespace {

struct Tally {
    int pictures = 0;
    int counted = 0; // with eyesClosed above 0
    int faceless = 0;

    void add(const Tally& other) {
        pictures += other.pictures;
        counted += other.counted;
        faceless += other.faceless;
    }
};

// [0] the tuning half, [1] the held-out half.
struct Halves {
    Tally half[2];

    Tally all() const {
        Tally sum = half[0];
        sum.add(half[1]);
        return sum;
    }
};

Halves tally(const char* set) {
    Halves result;
    int index = 0;
    for (const auto& face : FacePictures::decodedFolder(TestSupport::sharedData("eyes") / set)) {
        auto picture = FacePictures::framed(face, 400, 1200, 800);
        const auto working = SelvoKit::areaResized(FacePictures::copied(picture), SelvoKit::Assessor::workingPixels);
        const auto frame = std::make_shared<const SelvoKit::Image>(std::move(picture));
        const auto assessment = SelvoKit::Assessor::assess(
            working, 1, [&] { return std::optional<SelvoKit::ShotPreview>(SelvoKit::ShotPreview{frame, 1}); });
        auto& half = result.half[index++ % 2];
        ++half.pictures;
        if (assessment.eyesClosed > 0) ++half.counted;
        if (assessment.faces == 0) ++half.faceless;
    }
    return result;
}

double percent(int part, int whole) { return whole ? 100.0 * part / whole : 0; }

void print(const char* what, const Tally& closed, const Tally& open) {
    std::printf("%-9s closed faces counted in eyesClosed: %2d of %2d (%5.1f %%; target at least 80 %%), %d without "
                "a face\n",
                what, closed.counted, closed.pictures, percent(closed.counted, closed.pictures), closed.faceless);
    std::printf("%-9s open faces counted in eyesClosed:   %2d of %2d (%5.1f %%; target at most 5 %%), %d without "
                "a face\n",
                what, open.counted, open.pictures, percent(open.counted, open.pictures), open.faceless);
}

} // namespace

int main() {
    const auto closed = tally("closed");
    const auto open = tally("open");
    print("held out", closed.half[1], open.half[1]);
    print("tuning", closed.half[0], open.half[0]);
    print("all", closed.all(), open.all());
    const auto allClosed = closed.all();
    const auto allOpen = open.all();
    const bool met = allClosed.pictures > 0 && allOpen.pictures > 0 &&
                     percent(allClosed.counted, allClosed.pictures) >= 80 &&
                     percent(allOpen.counted, allOpen.pictures) <= 5;
    return met ? 0 : 1;
}
