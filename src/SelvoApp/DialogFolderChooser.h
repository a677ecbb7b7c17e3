#pragma once

#include "SelvoApp/FolderChooser.h"

namespace SelvoApp {

// The folder panel: an application-modal Qt directory dialog with the request's title, a message above the
// folders and the prompt on its confirm button. Needs a QApplication.
class DialogFolderChooser final : public FolderChooser {
public:
    std::optional<std::filesystem::path> chooseFolder(const Request& request) override;
};

} // namespace SelvoApp
