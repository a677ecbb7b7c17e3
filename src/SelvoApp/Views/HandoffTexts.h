#pragma once

#include <QString>

#include <filesystem>
#include <optional>

// The hand-off sheet's own texts that carry numbers or names.
namespace SelvoApp::HandoffTexts {

QString header(int picks, int rejects, int rated, int total);
QString sidecarsCaption(int rawShots);
QString picksChoice(int picks);
QString copyCaption(int selected);
QString moveCaption(int rejects, bool readOnly);
// A chosen folder's full path, or "No folder chosen".
QString folderCaption(const std::optional<std::filesystem::path>& folder);

} // namespace SelvoApp::HandoffTexts
