/*
 * Runs the hand-off sheet against a small test card on disk with five photos, some of them picked,
 * rated or rejected. The usual path is to store options in the user defaults, show the sheet,
 * start the run and let card.settle() finish the queued work; then labels, report and files are
 * compared. The folder chooser is a fake that gives back the answer set beforehand. The run and
 * its result belong to the model, so several tests close one sheet and open another to see what
 * carries over. Tests that need a locked folder skip themselves where the system doesn't allow
 * one.
 */
#include "SelvoApp/Views/HandoffView.h"

#include "LumivexStyle/ClampedLabel.h"
#include "SelvoApp/Edition.h"
#include "SelvoApp/HandoffReport.h"
#include "SelvoApp/HandoffRun.h"
#include "SelvoApp/Views/BrowserView.h"
#include "SelvoApp/Views/HandoffOptionsPane.h"
#include "SelvoApp/Views/HandoffTexts.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/Sheet.h"

#include "ModelSupport/HandoffCard.h"
#include "ModelSupport/ReadOnlyMount.h"
#include "support/PermissionsEnforced.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using ModelSupport::filesBelow;
using ModelSupport::HandoffCard;
using SelvoApp::HandoffOptions;
using SelvoApp::HandoffView;
using SelvoApp::SelvoEdition;
namespace Texts = SelvoApp::HandoffTexts;

namespace {

using Kind = SelvoEdition::Kind;
using Names = std::set<std::string>;

// A sheet shown over a window of the given edition, as the browser presents it.
class ShownSheet {
public:
    // The edition is installed on the window before the sheet is filled, because the sheet lives
    // inside that window and may ask for its edition while it is being built.
    explicit ShownSheet(HandoffCard& card, Kind kind = Kind::direct) {
        SelvoEdition::install(&window, {kind});
        dialog = new QDialog(&window);
        view = HandoffView::fill(*dialog, card.model);
        dialog->show();
    }
    // Deleting the dialog by hand closes the sheet while its parent window still exists. Qt takes
    // a deleted child off its parent's list, so the window doesn't delete it a second time.
    ~ShownSheet() { delete dialog; }

    HandoffView* operator->() const { return view; }
    SelvoApp::HandoffOptionsPane& options() const { return *view->optionsPane(); }

private:
    QWidget window;
    QDialog* dialog;
    HandoffView* view;
};

// Stores each option as if it had been chosen earlier. Call it before the sheet is made, since a
// new sheet takes its first state from the defaults.
void setOptions(HandoffCard& card, const HandoffOptions& options) {
    auto& defaults = *card.fakes.services.defaults;
    defaults.set(HandoffOptions::sidecarsKey, options.sidecars);
    defaults.set(HandoffOptions::copyKey, options.copy);
    defaults.set(HandoffOptions::copyWhatKey, options.copyWhat);
    defaults.set(HandoffOptions::removeLocationKey, options.removeLocation);
    defaults.set(HandoffOptions::moveRejectsKey, options.moveRejects);
    defaults.set(HandoffOptions::lightroomFlagsKey, options.lightroomFlags);
}

// Sidecars and the flags file are on by default, so both are switched off before change() sets
// what the test is about. The parameter is a plain function pointer, so a lambda passed here can't
// capture anything.
HandoffOptions only(void (*change)(HandoffOptions&)) {
    HandoffOptions options;
    options.sidecars = options.lightroomFlags = false;
    change(options);
    return options;
}

QString caption(const LumivexStyle::ClampedLabel* label) { return label->text(); }

QString path(const std::filesystem::path& folder) { return QString::fromStdString(folder.string()); }

} // namespace

class HandoffViewTest : public QObject {
    Q_OBJECT
private slots:
    void firstUseShowsTheShootAndTheDefaults() {
        HandoffCard card;
        ShownSheet sheet(card);
        QCOMPARE(sheet->headerLine()->text(), QString("2 picked, 1 rejected, 3 rated, out of 5."));
        auto& options = sheet.options();
        QVERIFY(options.sidecarsToggle()->isChecked());
        QVERIFY(options.lightroomToggle()->isChecked());
        QVERIFY(!options.copyToggle()->isChecked());
        QVERIFY(!options.removeLocationToggle()->isChecked());
        QVERIFY(!options.moveToggle()->isChecked());
        // isHidden() tells whether this widget itself was hidden. isVisible() is also false when a
        // parent is hidden, so it couldn't tell the two cases apart.
        QVERIFY(options.copyGroup()->isHidden());
        QCOMPARE(options.whichPicker()->currentText(), QString("Picks (2)"));
        // The caption counts the RAW files in the folder, four here. A run writes fewer sidecars:
        // the reports in later tests speak of three.
        QCOMPARE(options.sidecarsCaption()->text(), Texts::sidecarsCaption(4));
        QCOMPARE(options.moveCaption()->text(),
                 QString("1 photo, inside this folder. Nothing is deleted, and you can put them back."));
        QVERIFY(options.sidecarFolderRow()->isHidden());
        QCOMPARE(options.pluginButton()->text(), QString("Save Lightroom Classic Plug-in…"));
        QVERIFY(sheet->reportPane()->isHidden());
        QVERIFY(sheet->readOnlyWarning()->isHidden());
        QVERIFY(sheet->failureRow()->isHidden());
        QVERIFY(sheet->progressBar()->isHidden());
        QVERIFY(sheet->putBackButton()->isHidden());
        QCOMPARE(sheet->cancelButton()->text(), QString("Cancel"));
        QVERIFY(sheet->handOffButton()->isDefault());
        QVERIFY(sheet->handOffButton()->isEnabled());
    }

    // Each control is kept in the user defaults at once, and the copy's caption counts what it would copy.
    void optionsAreKeptAndTheCopyCaptionFollowsTheChoice() {
        HandoffCard card;
        ShownSheet sheet(card);
        auto& options = sheet.options();
        const auto& defaults = *card.fakes.services.defaults;
        options.copyToggle()->click();
        QVERIFY(defaults.boolean(HandoffOptions::copyKey));
        QVERIFY(!options.copyGroup()->isHidden());
        QCOMPARE(caption(options.destinationCaption()), QString("No folder chosen"));
        QCOMPARE(options.copyCaption()->text(), Texts::copyCaption(2));
        QVERIFY2(!sheet->handOffButton()->isEnabled(), "copying needs a destination");
        // The expected counts are lower than those in the header: 2 where it says 3 rated, and 4
        // where it says 5 in all. That fits the one reject being left out of the copies.
        const struct {
            int row;
            std::string stored;
            int selected;
        } choices[] = {{1, "rated", 2}, {2, "all", 4}, {0, "picks", 2}};
        for (const auto& choice : choices) {
            // The signal is sent by hand because setting a combo box's index from code doesn't
            // emit activated(), which is kept for choices made by the user.
            emit options.whichPicker()->activated(choice.row);
            QCOMPARE(defaults.text(HandoffOptions::copyWhatKey), std::optional(choice.stored));
            QCOMPARE(options.copyCaption()->text(), Texts::copyCaption(choice.selected));
        }
        options.sidecarsToggle()->click();
        options.moveToggle()->click();
        // The clicks turned sidecars off and moving on. The flags file keeps its default, as
        // nothing touched it.
        QCOMPARE(HandoffOptions::stored(defaults), (HandoffOptions{.sidecars = false, .copy = true, .copyWhat = "picks",
                                                                   .removeLocation = false, .moveRejects = true,
                                                                   .lightroomFlags = true}));
        // The second sheet takes its state from the stored values, while the first is still open.
        ShownSheet next(card);
        QVERIFY(next.options().moveToggle()->isChecked());
        QVERIFY(!next.options().sidecarsToggle()->isChecked());
    }

    void captionsInTheSingularAndThePlural() {
        // The captions are plain functions of the counts, so no sheet is needed. header() takes
        // picked, rejected, rated and total in that order. When the second argument of
        // moveCaption() is true, the count gives way to the reason why nothing can be moved.
        const struct {
            QString text;
            QString expected;
        } cases[] = {
            {Texts::sidecarsCaption(0), "This folder has no RAW files. Lightroom doesn't read sidecars for JPEG and HEIC, "
                                        "so copy your picks instead."},
            {Texts::sidecarsCaption(1), "Stars and colour labels go into XMP sidecar files next to the 1 RAW file. Import "
                                        "the folder (or choose Read Metadata from Files) to see them. Lightroom doesn't "
                                        "read pick or reject flags from files: copy your picks or give them stars, and "
                                        "move rejects aside."},
            {Texts::copyCaption(1), "Every copy is read back and checked against the original. RAW+JPEG pairs and "
                                    "sidecars are copied together. 1 photo selected."},
            {Texts::copyCaption(0), "Every copy is read back and checked against the original. RAW+JPEG pairs and "
                                    "sidecars are copied together. 0 photos selected."},
            {Texts::moveCaption(2, false), "2 photos, inside this folder. Nothing is deleted, and you can put them back."},
            {Texts::moveCaption(2, true), "Can't move rejects: this card can't be written to."},
            {Texts::header(1, 0, 1, 1), "1 picked, 0 rejected, 1 rated, out of 1."},
        };
        for (const auto& c : cases) QCOMPARE(c.text, c.expected);
    }

    void handOffIsEnabledWhenThereIsSomethingToDo() {
        const struct {
            const char* name;
            HandoffOptions options;
            bool destination;
            bool enabled;
        } cases[] = {
            {"first use", {}, false, true},
            {"nothing on", only([](HandoffOptions&) {}), false, false},
            {"the flags file alone", only([](HandoffOptions& o) { o.lightroomFlags = true; }), false, true},
            {"moving alone", only([](HandoffOptions& o) { o.moveRejects = true; }), false, true},
            {"copying without a destination", only([](HandoffOptions& o) { o.copy = true; }), false, false},
            {"copying with a destination", only([](HandoffOptions& o) { o.copy = true; }), true, true},
        };
        // Each case gets a new card, so stored options and a chosen destination don't carry over.
        // Two conditions are at work: at least one action must be on, and copying also needs a
        // destination.
        for (const auto& c : cases) {
            HandoffCard card;
            card.fakes.chooser->answer = card.elsewhere.path();
            setOptions(card, c.options);
            ShownSheet sheet(card);
            if (c.destination) sheet->chooseDestination();
            QVERIFY2(sheet->handOffButton()->isEnabled() == c.enabled, c.name);
        }
    }

    // A locked card is seen when the sheet appears, in either edition: the sidecars need a folder of their own.
    void aReadOnlyCardAsksForASidecarFolder() {
        for (const auto kind : {Kind::appStore, Kind::direct}) {
            HandoffCard card;
            // Declared after the card, so the mount is released before the card is destroyed.
            ModelSupport::ReadOnlyMount locked(card.path());
            if (!locked.mounted()) QSKIP("a read-only mount needs root");
            setOptions(card, [] {
                HandoffOptions options;
                options.moveRejects = true;
                return options;
            }());
            ShownSheet sheet(card, kind);
            auto& options = sheet.options();
            QVERIFY(sheet->readOnly());
            QVERIFY(!sheet->readOnlyWarning()->isHidden());
            // Moving was stored as on, but a locked card can't take it: the toggle is greyed, and
            // the report further down has no line about moves.
            QVERIFY(!options.moveToggle()->isEnabled());
            QCOMPARE(options.moveCaption()->text(), QString("Can't move rejects: this card can't be written to."));
            QVERIFY(!options.sidecarFolderRow()->isHidden());
            QVERIFY(options.besideCopiesCaption()->isHidden());
            QCOMPARE(caption(options.sidecarFolderCaption()), QString("No folder chosen"));
            QVERIFY(!sheet->handOffButton()->isEnabled());

            const auto folder = card.elsewhere / "Sidecars";
            std::filesystem::create_directories(folder);
            card.fakes.chooser->answer = folder;
            // The button asks the fake chooser, which records the request and answers with the
            // folder set above. Once the sidecars have a place, the run can start.
            options.sidecarFolderButton()->click();
            QCOMPARE(card.fakes.chooser->requests.back().message,
                     QString("Choose a folder for the sidecar files. Selvo mirrors the card's folders inside it."));
            QCOMPARE(card.fakes.chooser->requests.back().prompt, QString("Choose"));
            QCOMPARE(caption(options.sidecarFolderCaption()), path(folder));
            QVERIFY(sheet->handOffButton()->isEnabled());
            sheet->handOffButton()->click();
            card.settle();
            QCOMPARE(sheet->reportLines(), (QStringList{"Ratings written for 3 RAW files in Sidecars.",
                                                        QString::fromStdString(SelvoApp::HandoffReport::flags({4, 0}))}));
            // The card's folders are mirrored, so the files of Day 1 stay under Day 1, while
            // IMG_0003 is at the top. The flags file goes along with them, because the card can't
            // be written to.
            QCOMPARE(filesBelow(folder), (Names{"Day 1/IMG_0001.xmp", "Day 1/IMG_0002.xmp", "IMG_0003.xmp",
                                                ".lumivex-selvo-flags.txt"}));
            QVERIFY(!std::filesystem::exists(card / ".lumivex-selvo-flags.txt"));
        }
    }

    void aReadOnlyCardWithCopyingOrWithoutSidecars() {
        HandoffCard card;
        ModelSupport::ReadOnlyMount locked(card.path());
        if (!locked.mounted()) QSKIP("a read-only mount needs root");
        card.fakes.chooser->answer = card.elsewhere.path();
        setOptions(card, only([](HandoffOptions& o) { o.sidecars = o.copy = true; }));
        {
            // With copying on, the sidecars go next to the copies, so the destination is the one
            // folder still needed and no separate sidecar folder is asked for. The block closes
            // this sheet before the options change.
            ShownSheet sheet(card);
            auto& options = sheet.options();
            QVERIFY(options.besideCopiesCaption()->isVisible());
            QVERIFY(!options.sidecarFolderButton()->isVisible());
            QCOMPARE(options.besideCopiesCaption()->text(), QString("They'll go next to the copies."));
            QVERIFY(!sheet->handOffButton()->isEnabled());
            sheet->chooseDestination();
            QVERIFY(sheet->handOffButton()->isEnabled());
        }
        setOptions(card, only([](HandoffOptions& o) { o.moveRejects = true; }));
        ShownSheet sheet(card);
        QVERIFY2(sheet.options().sidecarFolderRow()->isHidden(), "no sidecar or flags file to place");
        QVERIFY2(!sheet->handOffButton()->isEnabled(), "moving is impossible, and nothing else is on");
    }

    // A folder whose volume says it is writable but which takes no file: the first press writes nothing.
    void aFolderThatRefusesTheProbeIsFoundOnTheFirstPress() {
        HandoffCard card;
        setOptions(card, [] {
            HandoffOptions options;
            options.moveRejects = true;
            return options;
        }());
        ShownSheet sheet(card, Kind::appStore);
        QVERIFY(!sheet->readOnly());
        // Locked after the sheet has looked at the folder, so the sheet still takes it for
        // writable. The press has to find out by trying to write.
        TestSupport::setWritable(card.path(), false);
        {
            // Root may write whatever the permission bits say, so that power is given up while
            // this object lives. The block limits it to the press itself.
            TestSupport::PermissionsEnforced enforced;
            if (!enforced.holds()) QSKIP("cannot drop the capabilities that override permissions");
            sheet->handOffButton()->click();
        }
        TestSupport::setWritable(card.path(), true);
        // The folder is writable again by now, so this state comes from the press. The refusal is
        // treated as a locked card and not as a failed run: no error is shown, no task is queued,
        // and moving is switched off both in the sheet and in the defaults.
        QVERIFY(sheet->readOnly());
        QVERIFY(!card.model.handoff().working());
        QVERIFY(sheet->failureRow()->isHidden());
        QVERIFY(!sheet->readOnlyWarning()->isHidden());
        QVERIFY(!card.fakes.services.defaults->boolean(HandoffOptions::moveRejectsKey));
        QVERIFY(!sheet.options().moveToggle()->isChecked());
        QVERIFY(!sheet->handOffButton()->isEnabled());
        QCOMPARE(card.fakes.tasks->waitingTasks(), std::size_t(0));
        QVERIFY(!std::filesystem::exists(card / "Day 1/IMG_0002.xmp"));

        card.fakes.chooser->answer = card.elsewhere.path();
        sheet->chooseSidecarFolder();
        sheet->handOffButton()->click();
        card.settle();
        QVERIFY(std::filesystem::exists(card.elsewhere / "Day 1/IMG_0002.xmp"));
        QVERIFY(std::filesystem::exists(card.elsewhere / ".lumivex-selvo-flags.txt"));
    }

    void theRunShowsItsProgressThenItsReportAndPutsRejectsBack() {
        HandoffCard card;
        setOptions(card, [] {
            HandoffOptions options;
            options.moveRejects = true;
            return options;
        }());
        ShownSheet sheet(card);
        // Return goes to the window and not to the button, which shows that the button is the
        // sheet's default.
        QTest::keyClick(sheet->handOffButton()->window(), Qt::Key_Return);
        // The work waits in the queue until settle(), so the sheet can be examined in the middle
        // of the run.
        QVERIFY(card.model.handoff().working());
        QVERIFY(!sheet->progressBar()->isHidden());
        QVERIFY(!sheet->handOffButton()->isEnabled());
        QVERIFY(sheet->cancelButton()->isEnabled());
        QVERIFY(sheet->putBackButton()->isHidden());
        card.settle();
        QVERIFY(sheet->progressBar()->isHidden());
        QVERIFY(sheet->optionsPane()->isHidden());
        QVERIFY(!sheet->reportPane()->isHidden());
        // One line each for the sidecars, the flags file and the move, which comes last.
        QCOMPARE(sheet->reportLines().size(), 3);
        QCOMPARE(sheet->reportLines().back(), QString("Moved 1 reject into the Rejected folder."));
        QCOMPARE(sheet->cancelButton()->text(), QString("Close"));
        QVERIFY(sheet->handOffButton()->isHidden());
        QVERIFY(!sheet->putBackButton()->isHidden());
        // Putting back is queued work too. It changes the last line of the report, takes the
        // button away and returns the photo to its old place under Day 1.
        sheet->putBackButton()->click();
        card.settle();
        QCOMPARE(sheet->reportLines().back(), QString("Rejects put back."));
        QVERIFY(sheet->putBackButton()->isHidden());
        QVERIFY(std::filesystem::exists(card / "Day 1/IMG_0002.NEF"));
    }

    // The run is the model's: a sheet closed during it loses nothing, and the next one shows it going and ending.
    void aNewSheetShowsTheRunOfTheModel() {
        HandoffCard card;
        setOptions(card, only([](HandoffOptions& o) { o.moveRejects = true; }));
        // Held by pointer so that it can be closed at a chosen moment, here after the run has
        // started and before it has finished.
        auto first = std::make_unique<ShownSheet>(card);
        (*first)->run();
        first.reset();
        {
            // This sheet finds the run in the model. It shows the progress at once and the report
            // at the end, though another sheet started it.
            ShownSheet second(card);
            QVERIFY(!second->progressBar()->isHidden());
            QVERIFY2(!second->handOffButton()->isEnabled(), "one hand-off at a time");
            card.settle();
            QCOMPARE(second->reportLines(), QStringList{"Moved 1 reject into the Rejected folder."});
            QVERIFY(!second->putBackButton()->isHidden());
        }
        // Showing a report uses it up, so this sheet opens on the options and a new hand-off is
        // allowed.
        ShownSheet third(card);
        QVERIFY2(third->reportPane()->isHidden(), "a report once shown is not shown again");
        QVERIFY(third->putBackButton()->isHidden());
        QVERIFY(third->handOffButton()->isEnabled());

        third->run();
        card.settle(); // ends while the sheet shows it
        QVERIFY(!third->reportPane()->isHidden());
    }

    void aRunThatEndedWithoutASheetIsShownByTheNext() {
        HandoffCard card;
        setOptions(card, only([](HandoffOptions& o) { o.moveRejects = true; }));
        {
            ShownSheet first(card);
            first->run();
        }
        // The run ends with no sheet open, and the model keeps its report for the next one.
        card.settle();
        ShownSheet next(card);
        QCOMPARE(next->reportLines(), QStringList{"Moved 1 reject into the Rejected folder."});
        QVERIFY(!next->putBackButton()->isHidden());
    }

    void aFailedCopyShowsItsErrorWithTheReportOrWithTheOptions() {
        for (const bool sidecars : {true, false}) {
            // The step that reads each copy back is replaced by one that fails, so the copy ends
            // in an error even though the disk works.
            HandoffCard card([](SelvoApp::SelvoServices& services) { services.handoffReadBack = ModelSupport::failingReadBack(); });
            HandoffOptions options = only([](HandoffOptions& o) { o.copy = true; });
            // Set here and not in the lambda, which can't capture the loop variable.
            options.sidecars = sidecars;
            setOptions(card, options);
            card.fakes.chooser->answer = card.elsewhere.path();
            ShownSheet sheet(card);
            sheet->chooseDestination();
            sheet->run();
            card.settle();
            QVERIFY(!sheet->failureRow()->isHidden());
            QVERIFY(sheet->failureText()->text().startsWith("The copy of IMG_0001."));
            // The sidecars are written even though the copy fails, so with them there is something
            // to report and the options give way to it. Without them nothing was completed: the
            // options stay, and the button can be pressed again.
            QCOMPARE(sheet->reportPane()->isHidden(), !sidecars);
            QCOMPARE(sheet->optionsPane()->isHidden(), sidecars);
            QCOMPARE(sheet->reportLines(), sidecars ? QStringList{"Ratings written for 3 RAW files."} : QStringList{});
            QCOMPARE(sheet->handOffButton()->isVisible(), !sidecars);
            QVERIFY2(sidecars || sheet->handOffButton()->isEnabled(), "with no report, it can be pressed again");
        }
    }

    void theStoreEditionRemembersTheDestination() {
        HandoffCard card;
        const auto destination = card.elsewhere / "Backup";
        std::filesystem::create_directories(destination);
        card.fakes.chooser->answer = destination;
        {
            ShownSheet sheet(card, Kind::appStore);
            sheet->chooseDestination();
            const auto& request = card.fakes.chooser->requests.back();
            QCOMPARE(request.message, QString("Choose where to copy the photos. Nothing is overwritten."));
            QCOMPARE(request.prompt, QString("Copy Here"));
            QCOMPARE(sheet->destination(), std::optional(destination));
            QCOMPARE(caption(sheet.options().destinationCaption()), path(destination));
        }
        // The store edition keeps the choice for later sheets. The direct edition starts without a
        // destination, even on the same card with the same defaults.
        QCOMPARE(ShownSheet(card, Kind::appStore)->destination(), std::optional(destination));
        QCOMPARE(ShownSheet(card, Kind::direct)->destination(), std::nullopt);
    }

    void aDestinationInsideTheShootIsRefused() {
        HandoffCard card;
        setOptions(card, only([](HandoffOptions& o) { o.copy = true; }));
        ShownSheet sheet(card);
        // Day 1 is part of the shoot, so it can't be the destination. The refused choice leaves
        // none set and the button off; a folder outside then clears the message and enables the
        // button.
        card.fakes.chooser->answer = card / "Day 1";
        sheet->chooseDestination();
        QCOMPARE(sheet->destination(), std::nullopt);
        QVERIFY(!sheet.options().destinationProblemCaption()->isHidden());
        QCOMPARE(sheet.options().destinationProblemCaption()->text(), QString("Choose a folder outside the shoot."));
        QVERIFY(!sheet->handOffButton()->isEnabled());
        card.fakes.chooser->answer = card.elsewhere.path();
        sheet->chooseDestination();
        QVERIFY(sheet.options().destinationProblemCaption()->isHidden());
        QVERIFY(sheet->handOffButton()->isEnabled());
    }

    void thePluginIsSavedAndReplacedWhereTheUserChooses() {
        HandoffCard card([](SelvoApp::SelvoServices& services) { services.lightroomPlugin = SELVO_PLUGIN_SOURCE; });
        ShownSheet sheet(card);
        const auto target = card.elsewhere / "LumivexSelvo.lrplugin";
        card.fakes.chooser->saveAnswer = target;
        sheet.options().pluginButton()->click();
        const auto& request = card.fakes.chooser->saveRequests.back();
        QCOMPARE(request.proposedName, QString("LumivexSelvo.lrplugin"));
        QCOMPARE(request.message, QString("Save the plug-in, then in Lightroom Classic choose File ▸ Plug-in Manager, "
                                          "click Add and choose it."));
        QCOMPARE(sheet->pluginMessage(), std::optional<QString>("Saved. In Lightroom Classic: File ▸ Plug-in Manager ▸ Add."));
        QCOMPARE(sheet.options().pluginCaption()->text(), *sheet->pluginMessage());
        QCOMPARE(filesBelow(target), filesBelow(SELVO_PLUGIN_SOURCE));

        // An extra file shows that saving again replaces the whole folder: a merge would leave
        // Old.lua behind, and the two lists of names would differ.
        card.elsewhere.write("LumivexSelvo.lrplugin/Old.lua", "an older plug-in's file");
        sheet.options().pluginButton()->click();
        QCOMPARE(filesBelow(target), filesBelow(SELVO_PLUGIN_SOURCE));

        // The folder around the plug-in is locked, not the plug-in's own. The save must fail with
        // the system's reason in the message, and the copy already saved must survive.
        TestSupport::setWritable(card.elsewhere.path(), false);
        {
            TestSupport::PermissionsEnforced enforced;
            if (!enforced.holds()) QSKIP("cannot drop the capabilities that override permissions");
            sheet->savePlugin();
        }
        TestSupport::setWritable(card.elsewhere.path(), true);
        QCOMPARE(sheet->pluginMessage(), std::optional<QString>("Couldn't save: " + path(target) + ": Permission denied"));
        QVERIFY2(filesBelow(target) == filesBelow(SELVO_PLUGIN_SOURCE), "the saved one stays");
    }

    void withoutThePluginTheButtonSaysSo() {
        HandoffCard card;
        ShownSheet sheet(card);
        // This card is made without a plug-in among its services. The button then explains that,
        // and the user isn't asked for a place to save it.
        sheet.options().pluginButton()->click();
        QCOMPARE(sheet->pluginMessage(), std::optional<QString>("The plug-in isn't in this copy of Selvo."));
        QVERIFY(card.fakes.chooser->saveRequests.empty());
    }

    void theBrowserPresentsTheSheetAndEscapeClosesIt() {
        HandoffCard card;
        SelvoApp::PreviewFeed feed(card.model.sharedPreviews(), card.fakes.services.tasks);
        SelvoApp::BrowserView browser(card.model, feed);
        // Setting the flag in the model is enough to open the sheet. Escape works the other way:
        // closing the dialog must clear the flag, or the model would still say that the sheet is
        // open.
        card.model.setShowHandoff(true);
        QDialog* dialog = browser.handoffSheet()->dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<HandoffView*>());
        QCOMPARE(dialog->windowTitle(), QString("Hand Off"));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!card.model.showHandoff());
    }
};

// The class is defined in this source file, so the code that moc generates for Q_OBJECT is
// included below, once the class is complete.
QTEST_MAIN(HandoffViewTest)
#include "HandoffViewTest.moc"
