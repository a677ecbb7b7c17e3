#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

namespace SelvoApp {
class SelvoContentView;
class SelvoModel;
} // namespace SelvoApp
namespace Updates {
class AppUpdater;
}
namespace LumivexUI {
class LumivexCommands;
}

namespace LumivexSelvo {

// The application: the one model and the one updater, the main window with the root view, the menus and the
// guard that saves before quitting, and the settings window.
class LumivexSelvoApp final {
public:
    explicit LumivexSelvoApp(const std::vector<std::string>& arguments);
    ~LumivexSelvoApp();

    QMainWindow& mainWindow() { return *window; }
    QWidget& settingsWindow();
    SelvoApp::SelvoModel& model() { return *selvoModel; }
    Updates::AppUpdater& updater() { return *appUpdater; }
    LumivexUI::LumivexCommands& commands() { return *menus; }
    SelvoApp::SelvoContentView& content() { return *root; }

    void show();

private:
    void showSettings();
    void showAbout();

    std::unique_ptr<SelvoApp::SelvoModel> selvoModel;
    std::unique_ptr<Updates::AppUpdater> appUpdater;
    std::unique_ptr<QMainWindow> window;
    SelvoApp::SelvoContentView* root;
    LumivexUI::LumivexCommands* menus;
    std::unique_ptr<QWidget> settings;
};

} // namespace LumivexSelvo
