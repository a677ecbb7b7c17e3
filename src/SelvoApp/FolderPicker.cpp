#include "SelvoApp/FolderPicker.h"

#include "SelvoApp/SelvoModel.h"

namespace SelvoApp::FolderPicker {

void open(SelvoModel& model) {
    const FolderChooser::Request request{
        .title = "Open Folder",
        .message = "Choose a folder of photos, a card, or a Ferrix folder. Selvo only reads the photos.",
        .prompt = "Open",
        .startFolder = {},
    };
    if (const auto folder = model.services().folderChooser->chooseFolder(request)) model.open(*folder);
}

} // namespace SelvoApp::FolderPicker
