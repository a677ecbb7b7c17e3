/*
 * Wires the application together: builds the services and the model, hands the model to the main
 * window's content, menus and quit guard, and creates the settings window when first asked for.
 * Menus and services both reach the settings through callbacks that capture this object, so it
 * must stay at its address for as long as they can run.
 */
#include "LumivexSelvo/LumivexSelvoApp.h"

#include "LumivexSelvo/AppIcon.h"
#include "LumivexStyle/Brand.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexUI/LumivexCommands.h"
#include "LumivexUI/QuitGuard.h"
#include "SelvoApp/SelvoContentView.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/AISettingsView.h"
#include "Updates/AppUpdater.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace LumivexSelvo {

LumivexSelvoApp::LumivexSelvoApp(const std::vector<std::string>& arguments) {
    // Accent and window icon are set before the widgets are built, so that a widget reading them
    // in its constructor finds them in place.
    LumivexStyle::Brand::setAccent(LumivexStyle::Brand::selvo());
    QApplication::setWindowIcon(appIcon());
    auto services = SelvoApp::SelvoServices::standard(arguments);
    services.showSettings = [this] { showSettings(); };
    selvoModel = std::make_unique<SelvoApp::SelvoModel>(std::move(services));
    appUpdater = std::make_unique<Updates::AppUpdater>(Updates::Bundle::main());

    window = std::make_unique<QMainWindow>();
    window->setObjectName("main");
    window->setWindowTitle(QStringLiteral("Lumivex Selvo"));
    // Changes the highlight alone; child widgets inherit this palette, the separate settings
    // window does not.
    QPalette tinted = window->palette();
    tinted.setColor(QPalette::Highlight, LumivexStyle::Brand::selvo());
    window->setPalette(tinted);
    root = new SelvoApp::SelvoContentView(*selvoModel);
    root->setMinimumSize(820, 520);
    window->setCentralWidget(root);
    menus = new LumivexUI::LumivexCommands(*window, *selvoModel, *appUpdater,
                                           {[this] { showSettings(); }, [this] { showAbout(); }});
    new LumivexUI::QuitGuard(*window, *selvoModel);
    // Adds the menu bar's height so that about 820 pixels remain for the content.
    window->resize(1240, 820 + window->menuBar()->sizeHint().height());
}

// Widgets built on the model go before it and the updater. The destructor belongs in this file
// because the header only forward-declares those two types.
LumivexSelvoApp::~LumivexSelvoApp() {
    settings.reset();
    window.reset();
}

QWidget& LumivexSelvoApp::settingsWindow() {
    // Built once and then reused: closing the window merely hides it. It has no parent, so
    // `settings` is its sole owner.
    if (!settings) {
        settings = std::make_unique<QWidget>();
        settings->setWindowTitle(QStringLiteral("Settings"));
        auto* layout = new QVBoxLayout(settings.get());
        auto* tabs = new QTabWidget(settings.get());
        tabs->setObjectName("settingsTabs");
        tabs->addTab(new SelvoApp::AISettingsView(*selvoModel), LumivexStyle::Symbols::icon("sparkles"),
                     QStringLiteral("AI"));
        layout->addWidget(tabs);
        settings->resize(560, settings->sizeHint().height());
    }
    return *settings;
}

void LumivexSelvoApp::showSettings() {
    QWidget& shown = settingsWindow();
    shown.show();
    // `show` does nothing for a window already visible behind others; raising and activating it
    // bring it forward.
    shown.raise();
    shown.activateWindow();
}

void LumivexSelvoApp::showAbout() {
    QMessageBox::about(window.get(), QStringLiteral("About Lumivex Selvo"),
                       QStringLiteral("Lumivex Selvo %1\nPick your best shots fast and hand them to your editor.")
                           .arg(QApplication::applicationVersion()));
}

void LumivexSelvoApp::show() { window->show(); }

} // namespace LumivexSelvo
