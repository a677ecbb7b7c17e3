#pragma once

#include <filesystem>

namespace SelvoApp {

class SelvoModel;

// The one folder-choice panel of the "Open Folder…" command, the browser's empty state and the welcome screen.
namespace FolderPicker {

// Asks for a folder with the model's folder chooser and opens it in the model; a cancelled panel does nothing.
void open(SelvoModel& model);

// Where the panel starts: beside the open folder, else beside the folder opened last, else in the home folder.
std::filesystem::path startFolder(const SelvoModel& model);

} // namespace FolderPicker
} // namespace SelvoApp
