#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace SelvoApp {

// A modal panel in which the user chooses exactly one folder.
class FolderChooser {
public:
    struct Request {
        QString title;
        QString message;                   // shown above the folders
        QString prompt;                    // the confirm button's text
        std::filesystem::path startFolder; // empty: the panel's own choice
    };

    virtual ~FolderChooser() = default;
    // The chosen folder, or nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> chooseFolder(const Request& request) = 0;
};

} // namespace SelvoApp
