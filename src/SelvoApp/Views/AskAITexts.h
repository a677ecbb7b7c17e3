#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

// The Ask an AI sheet's texts that carry numbers or a company name. A noun counted takes its plural exactly when
// the count is not 1.
namespace SelvoApp::AskAITexts {

// "Up to 20 photos"
QString upTo(int count);
// "Only the photos shown now (12)"
QString onlyShown(int visible);
// "Sends 20 small previews (about 768 pixels wide, rejects left out) to Anthropic using your key: roughly 12,400
// input tokens. Your originals stay on this computer.", the tokens grouped as the system's locale groups them.
QString costLine(int photos, std::string_view company);
// "Send 20 Previews"
QString send(int photos);
// "Pick These (3)"
QString pickThese(std::size_t unflagged);
// "3 photos chosen"
QString chosen(std::size_t picks);

// The consent pane's heading, body, note and link title.
QString consentHeading(std::string_view company);
QString consentBody(std::string_view company);
QString consentNote(std::string_view company);
QString privacyPolicy(std::string_view company);

} // namespace SelvoApp::AskAITexts
