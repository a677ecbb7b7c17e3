/*
 * Turns counts, a read-only flag or an optional folder into finished sentences and captions for
 * the hand-off sheet. The functions keep no state and don't call each other. Those that speak of
 * an amount of photos or RAW files hand the number and its noun to counted().
 */
#include "SelvoApp/Views/HandoffTexts.h"

#include "SelvoApp/Counted.h"

namespace SelvoApp::HandoffTexts {
QString header(int picks, int rejects, int rated, int total) {
    // Each arg() fills the lowest marker left, so the order must match: 12, 3, 40 and 200 give "12
    // picked, 3 rejected, 40 rated, out of 200."
    return QStringLiteral("%1 picked, %2 rejected, %3 rated, out of %4.").arg(picks).arg(rejects).arg(rated).arg(total);
}

QString sidecarsCaption(int rawShots) {
    if (rawShots == 0)
        return QStringLiteral("This folder has no RAW files. Lightroom doesn't read sidecars for JPEG and HEIC, so copy "
                              "your picks instead.");
    return QStringLiteral("Stars and colour labels go into XMP sidecar files next to the %1. Import the folder (or "
                          "choose Read Metadata from Files) to see them. Lightroom doesn't read pick or reject flags "
                          "from files: copy your picks or give them stars, and move rejects aside.")
        .arg(counted(rawShots, QStringLiteral("RAW file")));
}

QString picksChoice(int picks) { return QStringLiteral("Picks (%1)").arg(picks); }

QString copyCaption(int selected) {
    return QStringLiteral("Every copy is read back and checked against the original. RAW+JPEG pairs and sidecars are "
                          "copied together. %1 selected.")
        .arg(counted(selected, QStringLiteral("photo")));
}

QString moveCaption(int rejects, bool readOnly) {
    // Read-only wins over the count: with 5 rejects the text gives only the reason, not the
    // number.
    if (readOnly) return QStringLiteral("Can't move rejects: this card can't be written to.");
    return QStringLiteral("%1, inside this folder. Nothing is deleted, and you can put them back.")
        .arg(counted(rejects, QStringLiteral("photo")));
}

QString folderCaption(const std::optional<std::filesystem::path>& folder) {
    if (!folder) return QStringLiteral("No folder chosen");
    return QString::fromStdString(folder->string());
}

} // namespace SelvoApp::HandoffTexts
