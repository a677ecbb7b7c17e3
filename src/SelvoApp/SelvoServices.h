#pragma once

#include "SelvoApp/FolderChooser.h"
#include "SelvoApp/Scheduler.h"
#include "SelvoApp/TaskRunner.h"
#include "SelvoApp/UserDefaults.h"
#include "SelvoApp/Volumes.h"

#include "SelvoKit/DriveReader.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SelvoKit {
class HTTPTransport;
}

namespace SelvoApp {

class MountWatcher;

// What the model works with, injected so a test can control each piece.
struct SelvoServices {
    std::shared_ptr<UserDefaults> defaults;
    std::filesystem::path catalogDirectory; // rating catalogs and checks files
    std::shared_ptr<FolderChooser> folderChooser;
    std::shared_ptr<Scheduler> scheduler;
    std::shared_ptr<TaskRunner> tasks;
    std::shared_ptr<MountWatcher> mountWatcher; // may be null: no mount signals
    Volumes volumes;                            // for bookmarks
    bool sandboxed = false;
    // Opens the Settings window (its AI tab); may be empty.
    std::function<void()> showSettings;
    // What Ask an AI requests go through; null: the standard HTTPS transport.
    std::shared_ptr<SelvoKit::HTTPTransport> aiTransport;
    // How the hand-off reads its copies back; empty: from the drive, past the cache.
    SelvoKit::ReadBack handoffReadBack;
    // The Lightroom Classic plug-in the hand-off sheet saves, when this copy of the application has it.
    std::optional<std::filesystem::path> lightroomPlugin;

    // The application's own: defaults in the user's config folder with `arguments` (the command line, program
    // name first) on top, the standard catalogs directory, Qt dialogs and timers, thread pools, the process's
    // mount table, the sandbox state of the process, and the plug-in that came with the application.
    static SelvoServices standard(const std::vector<std::string>& arguments);
};

} // namespace SelvoApp
