/*
 * Puts numbers and company names into the sheet's fixed sentences. The functions keep no state.
 * The cost line and the consent text both read AICuller::previewPixels, so they name the same
 * preview width. Company names arrive as UTF-8 and are converted here.
 */
#include "SelvoApp/Views/AskAITexts.h"

#include "SelvoApp/Counted.h"

#include "SelvoKit/AICuller.h"

#include <QLocale>

namespace SelvoApp::AskAITexts {
QString upTo(int count) { return QStringLiteral("Up to ") + counted(count, QStringLiteral("photo")); }

QString onlyShown(int visible) { return QStringLiteral("Only the photos shown now (%1)").arg(visible); }

// Each arg() call fills the lowest-numbered marker left, so the calls must follow the order of the
// numbers: the counted previews, the width, then company and tokens together. The two-string form
// replaces %3 and %4 in one pass, so a percent sign in the company name isn't taken for a marker.
QString costLine(int photos, std::string_view company) {
    const auto tokens = SelvoKit::AICuller::estimatedTokens(photos);
    return QStringLiteral("Sends %1 (about %2 pixels wide, rejects left out) to %3 using your key: roughly %4 input "
                          "tokens. Your originals stay on this computer.")
        .arg(counted(photos, QStringLiteral("small preview")))
        .arg(SelvoKit::AICuller::previewPixels)
        .arg(QString::fromUtf8(company), QLocale::system().toString(qlonglong(tokens)));
}

QString send(int photos) { return QStringLiteral("Send ") + counted(photos, QStringLiteral("Preview")); }

QString pickThese(std::size_t unflagged) { return QStringLiteral("Pick These (%1)").arg(unflagged); }

QString chosen(std::size_t picks) { return counted(qlonglong(picks), QStringLiteral("photo")) + QStringLiteral(" chosen"); }

QString consentHeading(std::string_view company) { return QStringLiteral("Send previews to %1?").arg(QString::fromUtf8(company)); }

// The company goes in last, so nothing in its name can be mistaken for a marker still to be
// filled.
QString consentBody(std::string_view company) {
    return QStringLiteral("Ask an AI sends small previews (about %1 pixels wide) of the photos you chose, and your "
                          "request, straight from this computer to %2 using your own API key. Your original files "
                          "stay on this computer, and nothing goes through Orvessa Labs.")
        .arg(SelvoKit::AICuller::previewPixels)
        .arg(QString::fromUtf8(company));
}

QString consentNote(std::string_view company) {
    return QStringLiteral("%1 handles them under your account with them, and bills you for what you use. You can "
                          "revoke this in Settings \u25B8 AI.")
        .arg(QString::fromUtf8(company));
}

QString privacyPolicy(std::string_view company) { return QStringLiteral("%1's privacy policy").arg(QString::fromUtf8(company)); }

} // namespace SelvoApp::AskAITexts
