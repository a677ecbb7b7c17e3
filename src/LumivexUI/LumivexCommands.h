#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMainWindow;

namespace SelvoApp {
class SelvoModel;
}
namespace Updates {
class AppUpdater;
}

namespace LumivexUI {

// The application's menus: File (Open Folder…, Quit), Edit (Undo, Settings…) and Help (About, Check for
// Updates…), where Linux users look for them.
class LumivexCommands final : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> showSettings;
        std::function<void()> showAbout;
    };

    LumivexCommands(QMainWindow& window, SelvoApp::SelvoModel& model, Updates::AppUpdater& updater, Actions actions);

    QAction* openFolder() const { return openFolderItem; }
    QAction* undo() const { return undoItem; }
    QAction* settings() const { return settingsItem; }
    QAction* about() const { return aboutItem; }
    QAction* checkForUpdates() const { return updatesItem; }

private:
    QAction* openFolderItem;
    QAction* undoItem;
    QAction* settingsItem;
    QAction* aboutItem;
    QAction* updatesItem;
};

} // namespace LumivexUI
