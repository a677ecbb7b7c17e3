/*
 * Checks the main window's menus: their order and titles, their shortcuts, when commands are
 * enabled, and what triggering them does to the model. Each test builds its own window, model and
 * updater on fake services, so no real folder dialog opens. Commands are triggered directly as
 * actions, and results are read from the model, the fakes or a counter.
 */
#include "LumivexUI/LumivexCommands.h"

#include "SelvoApp/SelvoModel.h"
#include "Updates/AppUpdater.h"

#include "ModelSupport/FakeServices.h"
#include "support/TempDir.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// Separators have no text of their own, so a dash stands for them and the comparison also covers
// where the groups are divided.
QStringList titles(const QList<QAction*>& actions) {
    QStringList result;
    for (const QAction* action : actions) result << (action->isSeparator() ? QString("—") : action->text());
    return result;
}

// The order of the members matters: each is built from those above it, and destruction runs
// backwards, so the commands go before the window, model and updater they were given.
struct Menus {
    TestSupport::TempDir catalogs;
    ModelSupport::FakeServices fakes{catalogs.path()};
    SelvoApp::SelvoModel model{fakes.services};
    Updates::AppUpdater updater{Updates::Bundle::main()};
    QMainWindow window;
    int settingsShown = 0;
    // The callback captures this, so a Menus must stay where it was built.
    LumivexUI::LumivexCommands commands{window, model, updater, {[this] { ++settingsShown; }, {}}};

    QMenu* menu(int index) { return window.menuBar()->actions()[index]->menu(); }
};

} // namespace

class LumivexCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void menusHoldTheCommandsWhereLinuxUsersLook() {
        Menus menus;
        QCOMPARE(titles(menus.window.menuBar()->actions()), (QStringList{"&File", "&Edit", "&Help"}));
        QCOMPARE(titles(menus.menu(0)->actions()), (QStringList{"Open Folder…", "—", "Quit"}));
        QCOMPARE(titles(menus.menu(1)->actions()), (QStringList{"Undo", "—", "Settings…"}));
        QCOMPARE(titles(menus.menu(2)->actions()), (QStringList{"About Lumivex Selvo", "Check for Updates…"}));
        QCOMPARE(menus.commands.openFolder()->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(menus.commands.undo()->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(menus.commands.settings()->shortcut(), QKeySequence("Ctrl+,"));
        QVERIFY(menus.commands.checkForUpdates()->shortcut().isEmpty());
    }

    void enableRules() {
        Menus menus;
        QVERIFY(menus.commands.openFolder()->isEnabled());
        QVERIFY(!menus.commands.undo()->isEnabled());
        QVERIFY(!menus.commands.checkForUpdates()->isEnabled());
        // Lets queued work run, then checks again that a late update has not enabled the command.
        QCoreApplication::processEvents();
        QVERIFY(!menus.commands.checkForUpdates()->isEnabled());

        menus.model.setShots({SelvoKit::Shot("a", {"/a.jpg"})});
        menus.model.setSelection("a");
        menus.model.setStars(2);
        // The model changes at once, but the action may follow only when events are processed, so
        // the check is retried for a while.
        QTRY_VERIFY(menus.commands.undo()->isEnabled());
        menus.commands.undo()->trigger();
        // The shot had no rating before the two stars, so undoing them must leave a default
        // Rating.
        QCOMPARE(menus.model.rating("a"), SelvoKit::Rating{});
        QTRY_VERIFY(!menus.commands.undo()->isEnabled());
    }

    void openFolderShowsThePanelEveryTime() {
        Menus menus;
        TestSupport::TempDir shoot;
        menus.fakes.chooser->answer = shoot.path();
        menus.commands.openFolder()->trigger();
        QCOMPARE(menus.model.folder(), std::optional(shoot.path()));
        // An empty answer plays a cancelled panel: the request is still counted, making two, and
        // the folder opened before stays.
        menus.fakes.chooser->answer.reset();
        menus.commands.openFolder()->trigger();
        QCOMPARE(menus.fakes.chooser->requests.size(), size_t(2));
        QCOMPARE(menus.model.folder(), std::optional(shoot.path()));
    }

    void settingsItemOpensTheSettings() {
        Menus menus;
        menus.commands.settings()->trigger();
        QCOMPARE(menus.settingsShown, 1);
    }
};

QTEST_MAIN(LumivexCommandsTest)
#include "LumivexCommandsTest.moc"
