#pragma once

#include "SelvoApp/FolderChooser.h"

namespace SelvoApp {

// The folder and save panels: application-modal Qt file dialogs with the request's title, a message above the
// folders and the prompt on their confirm button. Needs a QApplication.
class DialogFolderChooser final : public FolderChooser {
public:
    std::optional<std::filesystem::path> chooseFolder(const Request& request) override;
    std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request) override;
};

} // namespace SelvoApp
