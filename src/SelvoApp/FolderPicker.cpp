/*
 * Lets the user choose a folder and opens it in the model, starting the panel next to a folder
 * already in use.
 */
#include "SelvoApp/FolderPicker.h"

#include "SelvoApp/SelvoModel.h"

#include <QDir>

namespace SelvoApp::FolderPicker {

std::filesystem::path startFolder(const SelvoModel& model) {
    std::vector<std::filesystem::path> beside;
    // The open folder comes first, so its parent wins over those of recent folders.
    if (model.folder()) beside.push_back(*model.folder());
    for (const auto& recent : model.recentFolders()) {
        if (recent.connected) beside.push_back(recent.url);
    }
    for (const auto& folder : beside) {
        std::error_code error;
        // The parent is offered so that neighbours are listed: /photos/may starts in /photos. A
        // parent that is gone passes the turn to the next candidate.
        if (folder.has_parent_path() && std::filesystem::is_directory(folder.parent_path(), error))
            return folder.parent_path();
    }
    return QDir::homePath().toStdString();
}

void open(SelvoModel& model) {
    const FolderChooser::Request request{
        .title = "Open Folder",
        .message = "Choose a folder of photos, a card, or a Ferrix folder. Selvo only reads the photos.",
        .prompt = "Open",
        .startFolder = startFolder(model),
    };
    if (const auto folder = model.services().folderChooser->chooseFolder(request)) model.open(*folder);
}

} // namespace SelvoApp::FolderPicker
