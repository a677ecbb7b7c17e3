/*
 * Tries the embedded JPEG streams from the largest down and returns the first that decodes,
 * closing a cut-off one before the decode test. Details are copied last, from the whole RAW file
 * and only into the picture that passed, so rejected candidates cost no metadata work.
 */
#include "MediaKit/RAWPreviewExtraction.h"

#include "MediaKit/ImageOpenCheck.h"
#include "MediaKit/JPEGDecodeCheck.h"
#include "MediaKit/JPEGRepair.h"
#include "MediaKit/MediaError.h"
#include "MediaKit/RAWPreview.h"

namespace MediaKit::RAWPreview {

Found extract(std::span<const std::uint8_t> data, bool keepDetails) {
    for (const auto& candidate : candidates(data)) {
        const auto range = data.subspan(static_cast<std::size_t>(candidate.range.lowerBound),
                                        static_cast<std::size_t>(candidate.range.count()));
        ByteKit::Bytes picture(range.begin(), range.end());
        if (candidate.incomplete) {
            try {
                picture = JPEGRepair().repair(picture, std::nullopt).first;
            } catch (const MediaError&) {
                continue; // mending it would need a reference picture
            }
        }
        if (!jpegDecodes(picture)) continue;

        bool keptDetails = false;
        if (keepDetails) {
            // No result here is not an error: the picture is returned as it was, with
            // `keptDetails` false.
            if (auto detailed = copyingDetails(data, picture)) {
                picture = std::move(*detailed);
                keptDetails = true;
            }
        }
        // `incomplete` stays true for a picture that was closed, which tells the caller that part
        // of it may be missing.
        return Found{std::move(picture), candidate.width, candidate.height, candidate.incomplete, keptDetails};
    }
    throw MediaError::unsupported("No usable picture was found inside this RAW file. The preview the camera "
                                  "stores in it is missing or damaged too.");
}

Diagnosis diagnose(std::span<const std::uint8_t> data) {
    return opensAsImage(data) ? Diagnosis::opens : Diagnosis::damaged;
}

} // namespace MediaKit::RAWPreview
