// Closed-eye accuracy of the checks on face photos with eyes closed and open (shared data, read at run time):
// each face scaled to 400 pixels high in a 1200 × 800 grey picture, checked at the working size with the whole
// picture as the larger preview.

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
};

Tally tally(const char* set) {
    Tally result;
    for (const auto& face : FacePictures::decodedFolder(TestSupport::sharedData("eyes") / set)) {
        auto picture = FacePictures::framed(face, 400, 1200, 800);
        const auto working = SelvoKit::areaResized(FacePictures::copied(picture), SelvoKit::Assessor::workingPixels);
        const auto frame = std::make_shared<const SelvoKit::Image>(std::move(picture));
        const auto assessment = SelvoKit::Assessor::assess(
            working, 1, [&] { return std::optional<SelvoKit::ShotPreview>(SelvoKit::ShotPreview{frame, 1}); });
        ++result.pictures;
        if (assessment.eyesClosed > 0) ++result.counted;
        if (assessment.faces == 0) ++result.faceless;
    }
    return result;
}

double percent(int part, int whole) { return whole ? 100.0 * part / whole : 0; }

} // namespace

int main() {
    const auto closed = tally("closed");
    const auto open = tally("open");
    std::printf("closed faces counted in eyesClosed: %d of %d (%.1f %%; target at least 80 %%), %d without a face\n",
                closed.counted, closed.pictures, percent(closed.counted, closed.pictures), closed.faceless);
    std::printf("open faces counted in eyesClosed:   %d of %d (%.1f %%; target at most 5 %%), %d without a face\n",
                open.counted, open.pictures, percent(open.counted, open.pictures), open.faceless);
    const bool met = closed.pictures > 0 && open.pictures > 0 && percent(closed.counted, closed.pictures) >= 80 &&
                     percent(open.counted, open.pictures) <= 5;
    return met ? 0 : 1;
}
