/*
 * Builds each extension set on first call and turns a file name into the lower-case key the sets
 * are searched with.
 */
#include "SelvoKit/PhotoExtensions.h"

#include "SelvoKit/UnicodeText.h"

namespace SelvoKit::ShotScanner {

const ExtensionSet& rawExtensions() {
    static const ExtensionSet set{"cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "dng", "raf", "orf",
                                  "rw2", "pef", "srw", "x3f", "3fr", "iiq", "erf", "kdc", "mrw", "rwl", "gpr"};
    return set;
}

const ExtensionSet& renderedExtensions() {
    static const ExtensionSet set{"jpg", "jpeg", "heic", "heif", "hif", "png", "tif", "tiff"};
    return set;
}

const ExtensionSet& allExtensions() {
    static const ExtensionSet set = [] {
        // A copy, so that adding the rendered formats leaves the RAW set as it is.
        ExtensionSet all = rawExtensions();
        all.insert(renderedExtensions().begin(), renderedExtensions().end());
        return all;
    }();
    return set;
}

std::string extensionKey(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    // An empty extension returns early, as substr(1) on an empty text would throw; "IMG.JPG" gives
    // "jpg".
    return extension.empty() ? extension : UnicodeText::lowerCased(std::string_view(extension).substr(1));
}

} // namespace SelvoKit::ShotScanner
