/*
 * Tests the folder panel and the code that decides where it starts and opens the folder chosen.
 * The first test drives the real dialog, whose call returns only after the panel has closed, so
 * the clicks are queued beforehand and run in the panel's own event loop. The other tests use a
 * fake chooser that records each request and returns a set answer, or none, as if the user had
 * cancelled.
 */
#include "SelvoApp/DialogFolderChooser.h"
#include "SelvoApp/FolderPicker.h"
#include "SelvoApp/SelvoModel.h"

#include "ModelSupport/FakeServices.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Acts on the folder panel once it is shown.
void whenShown(std::function<void(QDialog&)> action) {
    // The timer fires once an event loop runs, which here is the panel's. So whenShown must come
    // before chooseFolder; called after it, nothing would close the panel.
    QTimer::singleShot(0, [action = std::move(action)] {
        auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(panel);
        action(*panel);
    });
}

} // namespace

class FolderPickerTest : public QObject {
    Q_OBJECT

private slots:
    void thePanelShowsTheRequestAndReturnsTheChoice() {
        TestSupport::TempDir place;
        std::filesystem::create_directories(place / "Shoot");
        const SelvoApp::FolderChooser::Request request{"Open Folder", "Choose a folder of photos.", "Open",
                                                       place.path()};
        SelvoApp::DialogFolderChooser chooser;

        whenShown([&](QDialog& panel) {
            QCOMPARE(panel.windowTitle(), QString("Open Folder"));
            QCOMPARE(panel.windowModality(), Qt::ApplicationModal);
            QCOMPARE(panel.findChild<QLabel*>("message")->text(), QString("Choose a folder of photos."));
            auto* folders = panel.findChild<QFileDialog*>();
            QVERIFY(!folders->isWindow() && folders->isVisible()); // shown inside the panel, below the message
            QCOMPARE(folders->fileMode(), QFileDialog::Directory);
            QCOMPARE(folders->directory().absolutePath(), QString::fromStdString(place.path().string()));
            // Looked up by its standard role, because its text comes from the request and is what
            // the next line checks.
            auto* confirm = folders->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
            QCOMPARE(confirm->text(), QString("Open"));
            // Folders are listed by name and date, within the panel's width.
            auto* list = folders->findChild<QTreeView*>();
            QHeaderView* header = list->header();
            QVERIFY(header->isSectionHidden(1) && header->isSectionHidden(2)); // size and type
            // Tried repeatedly, since the columns get their final widths only after the panel has
            // been laid out.
            QTRY_VERIFY(header->length() <= list->viewport()->width());
            // Section 0 is the name and section 3 the date; the name gets the larger share of the
            // width.
            QVERIFY(header->sectionSize(0) > header->sectionSize(3));
            folders->selectFile(QString::fromStdString((place / "Shoot").string()));
            // Closes the panel, which lets the waiting chooseFolder return the selected folder.
            confirm->click();
        });
        QCOMPARE(chooser.chooseFolder(request), std::optional(place / "Shoot"));

        // The same chooser is used a second time: the earlier choice must not come back when this
        // panel is cancelled.
        whenShown([](QDialog& panel) {
            panel.findChild<QFileDialog*>()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(chooser.chooseFolder(request), std::nullopt);
    }

    void thePanelStartsBesideTheOpenOrTheLastFolder() {
        TestSupport::TempDir place;
        const auto shoots = place / "Shoots";
        std::filesystem::create_directories(shoots / "Monday");
        std::filesystem::create_directories(shoots / "Tuesday");
        ModelSupport::FakeServices fakes(place / "Catalogs");
        SelvoApp::SelvoModel model(fakes.services);
        // No folder has been opened yet, so the home folder is the start.
        QCOMPARE(SelvoApp::FolderPicker::startFolder(model), QDir::homePath().toStdString()); // never the working folder
        model.open(shoots / "Monday");
        SelvoApp::FolderPicker::open(model);
        // Beside means in the parent: with Shoots/Monday open, the panel starts in Shoots, where
        // Tuesday can be seen too.
        QCOMPARE(fakes.chooser->requests.back().startFolder, shoots);
        model.close(); // the welcome screen: beside the folder opened last
        QCOMPARE(SelvoApp::FolderPicker::startFolder(model), shoots);
        std::filesystem::remove_all(shoots);
        // The last folder is still remembered, but its parent is gone, so the start falls back to
        // the home folder.
        QCOMPARE(SelvoApp::FolderPicker::startFolder(model), QDir::homePath().toStdString());
    }

    void thePickerOpensTheChosenFolder() {
        TestSupport::TempDir place;
        ModelSupport::FakeServices fakes(place / "Catalogs");
        SelvoApp::SelvoModel model(fakes.services);
        SelvoApp::FolderPicker::open(model); // cancelled
        // A cancelled panel leaves the model without a folder, although the request was made.
        QCOMPARE(model.folder(), std::nullopt);
        QCOMPARE(fakes.chooser->requests.size(), std::size_t(1));
        const auto& request = fakes.chooser->requests.front();
        QCOMPARE(request.message,
                 QString("Choose a folder of photos, a card, or a Ferrix folder. Selvo only reads the photos."));
        QCOMPARE(request.prompt, QString("Open"));

        fakes.chooser->answer = place.path();
        SelvoApp::FolderPicker::open(model);
        QCOMPARE(model.folder(), std::optional(place.path()));
    }
};

// The panel is built of widgets, which need the QApplication made here; the guiless form would
// give only a QCoreApplication.
QTEST_MAIN(FolderPickerTest)
#include "FolderPickerTest.moc"
