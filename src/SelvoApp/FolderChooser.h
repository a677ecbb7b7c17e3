#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace SelvoApp {

// Modal panels in which the user chooses exactly one folder, or where to save an item.
class FolderChooser {
public:
    struct Request {
        QString title;
        QString message;                   // shown above the folders
        QString prompt;                    // the confirm button's text
        std::filesystem::path startFolder; // empty: the panel's own choice
    };

    struct SaveRequest {
        QString title;
        QString message;                   // shown above the folders
        QString prompt;                    // the confirm button's text
        QString proposedName;              // the name offered, whose extension a typed name takes
        std::filesystem::path startFolder; // empty: the panel's own choice
    };

    virtual ~FolderChooser() = default;
    // The chosen folder, or nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> chooseFolder(const Request& request) = 0;
    // Where to save, or nothing when the user cancelled. An item already there may be replaced: the panel has
    // asked the user.
    virtual std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request) = 0;
};

} // namespace SelvoApp
