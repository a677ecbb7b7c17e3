/*
 * Builds the window's menu bar once, in the constructor, and ties each entry to whatever carries
 * it out: the folder and undo entries to the model, the update entry to the updater, and the two
 * dialogs to callbacks handed in. The object is a child of the window and goes with it.
 */
#include "LumivexUI/LumivexCommands.h"

#include "SelvoApp/SelvoContentView.h"
#include "Updates/AppUpdater.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace LumivexUI {

LumivexCommands::LumivexCommands(QMainWindow& window, SelvoApp::SelvoModel& model, Updates::AppUpdater& updater,
                                 Actions actions)
    : QObject(&window) {
    QMenuBar* bar = window.menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    openFolderItem = new SelvoApp::OpenFolderButton(model, file);
    file->addAction(openFolderItem);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    undoItem = new SelvoApp::UndoRatingButton(model, edit);
    edit->addAction(undoItem);
    edit->addSeparator();
    settingsItem = edit->addAction(QStringLiteral("Settings…"));
    settingsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // An empty callback leaves the entry in the menu but makes it do nothing.
    connect(settingsItem, &QAction::triggered, this, [show = std::move(actions.showSettings)] { if (show) show(); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    aboutItem = help->addAction(QStringLiteral("About Lumivex Selvo"));
    connect(aboutItem, &QAction::triggered, this, [show = std::move(actions.showAbout)] { if (show) show(); });
    updatesItem = help->addAction(QStringLiteral("Check for Updates…"));
    // The signal connected next reports only later changes, so the state at the start has to be
    // read here.
    updatesItem->setEnabled(updater.canCheckForUpdates());
    connect(&updater, &Updates::AppUpdater::canCheckForUpdatesChanged, updatesItem, &QAction::setEnabled);
    connect(updatesItem, &QAction::triggered, &updater, &Updates::AppUpdater::checkForUpdates);
}

} // namespace LumivexUI
