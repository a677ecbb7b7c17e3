#include "SelvoKit/ShotScanner.h"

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
        ExtensionSet all = rawExtensions();
        all.insert(renderedExtensions().begin(), renderedExtensions().end());
        return all;
    }();
    return set;
}

} // namespace SelvoKit::ShotScanner
