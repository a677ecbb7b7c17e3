/*
 * Takes the Ask an AI sheet through its phases: loading, not set up, composing, asking for
 * consent, running and results. Fixture opens a folder of small photos, stores a key and presents
 * the sheet in a dialog. Clicking Send queues a run on the fake task runner, and settle lets the
 * fake AI service answer, so tests can change the model, the folder or the sheet between the two.
 * The results are then checked in the widgets, in the model's picks and ratings, and on disk. The
 * last two tests close the sheet, or open another folder, during a run.
 */
#include "SelvoApp/Views/AskAIView.h"

#include "SelvoApp/AISettings.h"
#include "SelvoApp/Edition.h"
#include "SelvoApp/RatingChanges.h"
#include "SelvoApp/Views/AskAIForm.h"
#include "SelvoApp/Views/AskAIPreset.h"
#include "SelvoApp/Views/AskAIResults.h"
#include "SelvoApp/Views/AskAITexts.h"
#include "SelvoApp/Views/BrowserView.h"
#include "SelvoApp/Views/LinkButton.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/Sheet.h"
#include "SelvoApp/Views/ShotImage.h"
#include "ModelSupport/AIKeyring.h"
#include "ModelSupport/PhotoFolder.h"
#include "ModelSupport/ShotIDs.h"
#include "OpenedLinks.h"
#include "ViewFixture.h"

#include "SelvoKit/AIKeyStore.h"
#include "SelvoKit/Catalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

using SelvoApp::AskAIView;
using SelvoApp::SelvoEdition;
using SelvoApp::SelvoModel;
using SelvoKit::AIProvider;
using SelvoKit::Rating;
using Phase = AskAIView::Phase;
namespace AIKeyStore = SelvoKit::AIKeyStore;
namespace AISettings = SelvoApp::AISettings;
namespace AskAITexts = SelvoApp::AskAITexts;

namespace {

// Spelled out as a literal, so a change to the preset's wording makes the test fail.
const QString albumRequest =
    "The best photos of this shoot for an album: strong moments, good light, sharp where it matters, and variety.";

// An open folder of photos "A1" … "AN" and the sheet over it, in an edition; the Claude key is stored first
// unless told otherwise.
struct Fixture {
    // The order counts: the folder has to be listed before the sheet counts its photos, and the
    // key has to be in the keyring before the sheet asks for it. A photoCount of 0 gives an empty
    // folder.
    explicit Fixture(int photoCount = 4, SelvoEdition::Kind edition = SelvoEdition::Kind::direct, bool withKey = true) {
        for (int i = 1; i <= photoCount; ++i) photos.jpeg("A" + std::to_string(i) + ".jpg");
        model.setAutoAdvance(false);
        model.open(photos.path());
        settle();
        if (withKey) AIKeyStore::setKey("sk-test", AIProvider::anthropic);
        present(edition);
    }

    // A new sheet, as the browser presents it.
    void present(SelvoEdition::Kind edition = SelvoEdition::Kind::direct) {
        // Replaces any earlier dialog, which takes its view with it, so a view pointer kept from
        // before this call is no longer valid.
        dialog = std::make_unique<QDialog>();
        // The edition goes on the dialog before the view is filled in, so it is already in place
        // when the view is built.
        SelvoEdition::install(dialog.get(), {edition});
        view = AskAIView::fill(*dialog, model, feed);
        dialog->show();
        // Active before the keyring answers, as it is on a desktop.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        settle();
    }

    void settle() { fixture.fakes.tasks->settle(); }
    // The change applies to the selected photo, so the photo is selected first. It takes the same
    // path as a user's rating, undo entry included.
    void rate(const std::string& id, const SelvoApp::RatingChange& change) {
        model.setSelection(id);
        model.update(change, false);
    }
    // Sends and lets the run finish.
    void sendAndSettle() {
        view->sendButton()->click();
        settle();
    }
    std::vector<std::string> resultIDs() const {
        std::vector<std::string> ids;
        for (const auto& pick : view->results()) ids.push_back(pick.shotID);
        return ids;
    }
    // Checks titles and visibility together. The order is that of the loop below, not the layout
    // on screen.
    QStringList shownButtons() const {
        QStringList titles;
        for (const QPushButton* button : {view->cancelButton(), view->allowButton(), view->sendButton(),
                                          view->showOnlyButton(), view->pickButton(), view->doneButton()}) {
            if (button->isVisible()) titles << button->text();
        }
        return titles;
    }
    // A new catalog reads the ratings from the files, so this shows what was saved and not what
    // the model holds in memory.
    SelvoKit::RatingsMap onDisk() const { return SelvoKit::Catalog(photos.path(), fixture.catalogs.path()).ratings(); }

    // Members are built from top to bottom and destroyed in reverse: model refers into fixture,
    // feed is built from both, and the dialog with its view goes before any of them.
    ViewFixture::Model fixture;
    SelvoModel& model = fixture.model;
    SelvoApp::PreviewFeed feed{model.sharedPreviews(), fixture.viewTasks};
    ModelSupport::PhotoFolder photos;
    std::unique_ptr<QDialog> dialog;
    AskAIView* view = nullptr;
};

} // namespace

class AskAIViewTest : public QObject {
    Q_OBJECT
    ModelSupport::AIKeyring keyring;

private slots:
    void init() {
        SELVO_NEEDS_AI_KEYRING(keyring);
    }

    void texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The token estimate is 400 plus 600 for each photo: 400 + 20 × 600 = 12,400, then 1,000
        // for one photo and 400 for none.
        QTest::newRow("cost of 20") << AskAITexts::costLine(20, "Anthropic")
                                    << "Sends 20 small previews (about 768 pixels wide, rejects left out) to Anthropic "
                                       "using your key: roughly 12,400 input tokens. Your originals stay on this "
                                       "computer.";
        QTest::newRow("cost of 1") << AskAITexts::costLine(1, "xAI")
                                   << "Sends 1 small preview (about 768 pixels wide, rejects left out) to xAI using "
                                      "your key: roughly 1,000 input tokens. Your originals stay on this computer.";
        QTest::newRow("cost of none") << AskAITexts::costLine(0, "OpenAI")
                                      << "Sends 0 small previews (about 768 pixels wide, rejects left out) to OpenAI "
                                         "using your key: roughly 400 input tokens. Your originals stay on this "
                                         "computer.";
        QTest::newRow("send 1") << AskAITexts::send(1) << "Send 1 Preview";
        // Only exactly one takes the singular; zero is written as a plural.
        QTest::newRow("send 0") << AskAITexts::send(0) << "Send 0 Previews";
        QTest::newRow("up to 1") << AskAITexts::upTo(1) << "Up to 1 photo";
        QTest::newRow("up to 200") << AskAITexts::upTo(200) << "Up to 200 photos";
        QTest::newRow("one chosen") << AskAITexts::chosen(1) << "1 photo chosen";
        QTest::newRow("two chosen") << AskAITexts::chosen(2) << "2 photos chosen";
        QTest::newRow("consent") << AskAITexts::consentBody("OpenAI")
                                 << "Ask an AI sends small previews (about 768 pixels wide) of the photos you chose, "
                                    "and your request, straight from this computer to OpenAI using your own API key. "
                                    "Your original files stay on this computer, and nothing goes through Orvessa "
                                    "Labs.";
    }
    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void presetsByRawValue() {
        QCOMPARE(SelvoApp::fromRaw<SelvoApp::AskAIPreset>("Tell the story"), SelvoApp::AskAIPreset::story);
        // The match is exact, so a difference in case alone finds no preset.
        QCOMPARE(SelvoApp::fromRaw<SelvoApp::AskAIPreset>("tell the story"), std::nullopt);
        // A fixed preset ignores the typed text, while the custom one returns it untouched, with
        // its leading space and line break.
        QCOMPARE(SelvoApp::requestText(SelvoApp::AskAIPreset::bursts, "ignored"),
                 std::string("For each group of near-identical frames, the single best frame."));
        QCOMPARE(SelvoApp::requestText(SelvoApp::AskAIPreset::custom, " as typed\n"), std::string(" as typed\n"));
    }

    void withoutAKeyOnlyTheSetUpHintShows() {
        Fixture sheet(4, SelvoEdition::Kind::direct, false);
        QCOMPARE(sheet.view->phase(), Phase::notSetUp);
        QCOMPARE(sheet.view->subtitle()->text(), QString("No AI service set up yet"));
        QVERIFY(sheet.view->setupPane()->isVisible());
        QVERIFY(!sheet.view->form()->isVisible());
        QCOMPARE(sheet.shownButtons(), QStringList{"Cancel"});
        QCOMPARE(sheet.dialog->focusWidget(), sheet.view->setUpButton()); // not "Cancel", where Space would close it
        sheet.view->setUpButton()->click();
        // The fake counts how often the settings were asked for, and one click must ask once.
        QCOMPARE(*sheet.fixture.fakes.settingsShown, 1);
    }

    void theClientIsReadOffTheGUIThreadAndAgainOnActivation() {
        Fixture sheet(4, SelvoEdition::Kind::direct, false);
        // Built without a settle after it, so its keyring task is still waiting and the loading
        // phase can be seen.
        const AskAIView later(sheet.model, sheet.feed);
        QCOMPARE(later.phase(), Phase::loading); // until the keyring has answered
        QCOMPARE(later.subtitle()->text(), QString());
        // This view is never shown, so isVisible would be false for every button. isVisibleTo
        // tells whether a button would appear along with the view.
        QCOMPARE(later.cancelButton()->isVisibleTo(&later), true);
        QCOMPARE(later.sendButton()->isVisibleTo(&later), false);

        QWidget settings; // the Settings window, where a key is stored meanwhile
        settings.show();
        // The dialog has to lose activation first; otherwise activating it below would change
        // nothing and no new reading would start.
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        AIKeyStore::setKey("sk-test", AIProvider::anthropic);
        sheet.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.dialog.get()));
        // The reading that activation starts is itself a queued task.
        sheet.settle();
        QCOMPARE(sheet.view->phase(), Phase::composing);
        QCOMPARE(sheet.view->subtitle()->text(), QString("Claude (Anthropic), claude-sonnet-5-5"));
    }

    void aFreshSheetOffersAnAlbumOfTwentyFromEveryNonReject() {
        Fixture sheet(5);
        sheet.rate("A2", SelvoApp::RatingChanges::toggleReject());
        QCOMPARE(sheet.view->phase(), Phase::composing);
        QCOMPARE(sheet.view->subtitle()->text(), QString("Claude (Anthropic), claude-sonnet-5-5"));
        QCOMPARE(sheet.view->form()->presetPicker()->currentText(), QString("Best for an album"));
        QCOMPARE(sheet.view->form()->presetPicker()->count(), 5);
        QCOMPARE(sheet.view->form()->presetRequest()->text(), albumRequest);
        QVERIFY(!sheet.view->form()->customField()->isVisible());
        QCOMPARE(sheet.view->form()->countStepper()->value(), 20);
        QCOMPARE(sheet.view->form()->countStepper()->text(), QString("Up to 20 photos"));
        QVERIFY(!sheet.view->form()->onlyShownToggle()->isChecked());
        // Five photos less one reject leave four to send. The form follows the model with a delay,
        // so the text is polled.
        QTRY_COMPARE(sheet.view->form()->costLine()->text(), AskAITexts::costLine(4, "Anthropic"));
        // This count is of the photos on display, so it still includes the reject: 5 here against
        // 4 on the button.
        QCOMPARE(sheet.view->form()->onlyShownToggle()->text(), QString("Only the photos shown now (5)"));
        QCOMPARE(sheet.shownButtons(), (QStringList{"Cancel", "Send 4 Previews"}));
        QVERIFY(sheet.view->sendButton()->isEnabled());
        QVERIFY(sheet.view->sendButton()->isDefault());
        QVERIFY(!sheet.view->errorRow()->isVisible());
        QVERIFY(!sheet.view->progressRow()->isVisible());
        QCOMPARE(sheet.dialog->focusWidget(), sheet.view->form()->presetPicker());
        // Return goes to the dialog, which passes it to its default button, so this starts a run
        // without a click.
        QTest::keyClick(sheet.dialog.get(), Qt::Key_Return);
        QCOMPARE(sheet.view->phase(), Phase::running);
        // Lets the run finish while the sheet it belongs to still exists.
        sheet.settle();
    }

    void theCostLineCountsTwentyPhotosAsTwelveThousandFourHundredTokens() {
        // 22 photos less the two rejects below leave the 20 that the text names.
        Fixture sheet(22);
        sheet.rate("A3", SelvoApp::RatingChanges::toggleReject());
        sheet.rate("A7", SelvoApp::RatingChanges::toggleReject());
        QTRY_COMPARE(sheet.view->form()->costLine()->text(),
                     QString("Sends 20 small previews (about 768 pixels wide, rejects left out) to Anthropic using "
                             "your key: roughly 12,400 input tokens. Your originals stay on this computer."));
        QCOMPARE(sheet.view->sendButton()->text(), QString("Send 20 Previews"));
    }

    void theStepperStaysWithinOneAndTwoHundred() {
        Fixture sheet;
        QSpinBox* stepper = sheet.view->form()->countStepper();
        // Out-of-range values are moved to the nearest limit, 0 to 1 and 500 to 200, and stepping
        // up from the limit stays there.
        stepper->setValue(0);
        QCOMPARE(stepper->value(), 1);
        QCOMPARE(stepper->text(), QString("Up to 1 photo"));
        stepper->setValue(500);
        QCOMPARE(stepper->value(), 200);
        stepper->stepUp();
        QCOMPARE(stepper->value(), 200);
    }

    void onlyTheShownPhotosLeaveRejectsOut() {
        Fixture sheet(4);
        sheet.rate("A1", SelvoApp::RatingChanges::toggleReject());
        sheet.rate("A2", SelvoApp::RatingChanges::togglePick());
        // With the box ticked, a photo must pass the filter and not be a reject. Under the picks
        // filter that leaves A2.
        sheet.view->form()->onlyShownToggle()->setChecked(true);
        sheet.model.setFilter(SelvoModel::Filter::picks);
        QTRY_COMPARE(sheet.view->sendButton()->text(), QString("Send 1 Preview"));
        QCOMPARE(ModelSupport::idsOf(sheet.view->photos()), std::vector<std::string>{"A2"});

        sheet.model.setFilter(SelvoModel::Filter::rejects); // shows only a reject: nothing to send
        QTRY_COMPARE(sheet.view->sendButton()->text(), QString("Send 0 Previews"));
        // One photo is shown but none can be sent: the toggle counts the reject and the button
        // does not.
        QCOMPARE(sheet.view->form()->onlyShownToggle()->text(), QString("Only the photos shown now (1)"));
        QVERIFY(!sheet.view->sendButton()->isEnabled());
        QCOMPARE(sheet.view->form()->costLine()->text(), AskAITexts::costLine(0, "Anthropic"));

        // The rejects filter is still set, but without the tick it no longer matters, so every
        // photo except the reject A1 is back.
        sheet.view->form()->onlyShownToggle()->setChecked(false);
        QCOMPARE(ModelSupport::idsOf(sheet.view->photos()), (std::vector<std::string>{"A2", "A3", "A4"}));
    }

    void myOwnWordsAreSentAsTypedAndMustNotBeBlank_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces and tabs") << " \t  " << false;
        // Only spaces and tabs count as blank here; a text of line breaks alone can be sent.
        QTest::newRow("line breaks") << "\n\n" << true;
        QTest::newRow("words with spaces") << "  the laughing ones " << true;
    }
    void myOwnWordsAreSentAsTypedAndMustNotBeBlank() {
        QFETCH(QString, typed);
        QFETCH(bool, sendable);
        Fixture sheet(2);
        // The last of the five presets swaps the fixed request text for a field to type in.
        sheet.view->form()->presetPicker()->setCurrentIndex(4);
        QVERIFY(sheet.view->form()->customField()->isVisible());
        QVERIFY(!sheet.view->form()->presetRequest()->isVisible());
        QCOMPARE(sheet.view->form()->customField()->placeholderText(),
                 QString("e.g. the photos where the couple is laughing"));
        sheet.view->form()->customField()->setPlainText(typed);
        QCOMPARE(sheet.view->sendButton()->isEnabled(), sendable);
        // The disabled button is all there is to check for a blank text, so these rows send
        // nothing.
        if (!sendable) return;
        sheet.sendAndSettle();
        // The instruction carries the text with its outer spaces kept. The 20 in it is the count a
        // new sheet starts with.
        QCOMPARE(sheet.fixture.fakes.ai->sent().size(), 1u);
        QCOMPARE(QString::fromStdString(sheet.fixture.fakes.ai->sent()[0].instruction),
                 "Request: " + typed + "\nChoose up to 20 photos. Use only the ids shown.");
    }

    void aRunShowsItsProgressThenTheChosenPhotos() {
        Fixture sheet(4);
        // The fake picks fewer photos than the three asked for below: the count is an upper limit,
        // not a quota.
        sheet.fixture.fakes.ai->pickFirst(2);
        sheet.view->form()->countStepper()->setValue(3);
        sheet.view->sendButton()->click();
        QCOMPARE(sheet.view->phase(), Phase::running);
        QVERIFY(sheet.view->progressRow()->isVisible());
        // Checked before the task has run, so this is the text the click itself puts up.
        QCOMPARE(sheet.view->statusText()->text(), QString("Preparing previews…"));
        QVERIFY(!sheet.view->sendButton()->isEnabled());
        QVERIFY(sheet.view->form()->isVisible() && sheet.view->form()->isEnabled());
        QCOMPARE(sheet.shownButtons(), (QStringList{"Cancel", "Send 4 Previews"}));
        sheet.view->form()->countStepper()->setValue(9); // too late for this run

        sheet.fixture.fakes.tasks->runAll(); // the run, whose texts wait for the GUI thread
        QCoreApplication::processEvents();
        QCOMPARE(sheet.view->phase(), Phase::results);
        // The run keeps the count from the moment of the click, 3 and not the later 9.
        QCOMPARE(sheet.fixture.fakes.ai->sent()[0].asked, 3);
        QCOMPARE(sheet.fixture.fakes.ai->sent()[0].labels, (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
        // The service sees only labels. P1 and P2 in its answer are turned back into the first two
        // photos sent, A1 and A2.
        QCOMPARE(sheet.resultIDs(), (std::vector<std::string>{"A1", "A2"}));
        QCOMPARE(sheet.model.aiPicks(), (SelvoApp::AIPicks{{"A1", "Reason for P1"}, {"A2", "Reason for P2"}}));
        QVERIFY(!sheet.view->progressRow()->isVisible());
        QVERIFY(!sheet.view->form()->isVisible());
        QCOMPARE(sheet.view->resultsPane()->heading()->text(), QString("2 photos chosen"));
        // The number in the pick button counts results not yet flagged as picks, here both.
        QCOMPARE(sheet.shownButtons(), (QStringList{"Show Only These", "Pick These (2)", "Done"}));
        // Each row has two labels, the photo's id and then the reason, so two results give four
        // texts.
        const auto labels = sheet.view->resultsPane()->list()->widget()->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* label : labels) texts << label->text();
        QCOMPARE(texts, (QStringList{"A1", "Reason for P1", "A2", "Reason for P2"}));
        QCOMPARE(sheet.view->resultsPane()->list()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(sheet.view->resultsPane()->list()->height() <= SelvoApp::AskAIResults::listHeight);
    }

    void anAnswerWithoutPicksGoesBackToTheFormAndEmptiesThePicks() {
        Fixture sheet(3);
        // Picks from before the run. A valid answer without any replaces them with nothing, while
        // a failed run leaves them as they are.
        sheet.model.setAIPicks({{"A3", "earlier"}});
        sheet.fixture.fakes.ai->pickFirst(0);
        sheet.sendAndSettle();
        QCOMPARE(sheet.view->phase(), Phase::composing);
        QVERIFY(!sheet.view->errorRow()->isVisible());
        QVERIFY(sheet.model.aiPicks().empty());
    }

    void failuresShowInTheErrorRowAndKeepTheEarlierPicks_data() {
        QTest::addColumn<bool>("previewable");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << true << "The AI service returned an error (500): <b>down</b> for a while";
        QTest::newRow("no previews") << false << "None of these photos could be previewed.";
    }
    void failuresShowInTheErrorRowAndKeepTheEarlierPicks() {
        QFETCH(bool, previewable);
        QFETCH(QString, message);
        Fixture sheet(2);
        sheet.model.setAIPicks({{"A1", "earlier"}});
        // Set for both rows. In the second row no photo can be previewed and that message appears
        // instead of the 500.
        sheet.fixture.fakes.ai->fail(500, "<b>down</b> for a while");
        if (!previewable) {
            // Overwritten after the folder was opened, so the photos are still listed but can't be
            // decoded.
            for (const char* name : {"A1.jpg", "A2.jpg"}) sheet.photos.write(name, "no longer a picture");
        }
        sheet.sendAndSettle();
        QCOMPARE(sheet.view->phase(), Phase::composing);
        QVERIFY(sheet.view->errorRow()->isVisible());
        QCOMPARE(sheet.view->errorText()->text(), message);
        // The message contains markup from the service, which plain text shows as typed instead of
        // in bold.
        QCOMPARE(sheet.view->errorText()->textFormat(), Qt::PlainText);
        QCOMPARE(sheet.model.aiPicks(), (SelvoApp::AIPicks{{"A1", "earlier"}}));

        sheet.view->sendButton()->click(); // the next run clears the row
        // The row goes away on the click, before the new run has any outcome.
        QVERIFY(!sheet.view->errorRow()->isVisible());
        sheet.settle();
    }

    void textsFromTheServiceAndFilesShowAsPlainText() {
        // Starts with an empty folder. The model name and the photo are added afterwards, so the
        // folder is opened and the sheet presented a second time to read them.
        Fixture sheet(0);
        AISettings::setStoredModel(*sheet.model.services().defaults, AIProvider::anthropic, "<i>model</i>");
        // The name has no closing tag, because its slash would act as a path separator.
        sheet.photos.jpeg("<b>bold&amp;.jpg");
        sheet.model.open(sheet.photos.path());
        sheet.settle();
        sheet.present();
        // Replaces the fake's usual answer with one whose reason holds a link and an entity. P1 is
        // the only photo sent.
        sheet.fixture.fakes.ai->respond([](const auto&) {
            return ModelSupport::FakeAITransport::Answer{200, R"({"picks":[{"id":"P1","reason":"<a href='x'>link</a> &amp;"}]})"};
        });
        sheet.sendAndSettle();
        QCOMPARE(sheet.view->subtitle()->text(), QString("Claude (Anthropic), <i>model</i>"));
        QCOMPARE(sheet.view->subtitle()->textFormat(), Qt::PlainText);
        const auto labels = sheet.view->resultsPane()->list()->widget()->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->text(), QString("<b>bold&amp;"));
        QCOMPARE(labels[1]->text(), QString("<a href='x'>link</a> &amp;"));
        // The photo's name comes from a file and the reason from the service, so neither label may
        // treat its text as markup.
        for (const QLabel* label : labels) QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void pickTheseFlagsExactlyItsOwnResultsAsOneUndoEntry() {
        Fixture sheet(4);
        sheet.rate("A1", SelvoApp::RatingChanges::stars(3));
        sheet.rate("A1", SelvoApp::RatingChanges::toggleLabel(Rating::Label::green));
        // A2 is a pick before the run, so of the two results only A1 is left to flag and the
        // button says 1.
        sheet.rate("A2", SelvoApp::RatingChanges::togglePick());
        sheet.fixture.fakes.ai->pickFirst(2);
        sheet.sendAndSettle();
        QCOMPARE(sheet.resultIDs(), (std::vector<std::string>{"A1", "A2"}));
        QCOMPARE(sheet.view->pickButton()->text(), QString("Pick These (1)"));

        sheet.model.setAIPicks({{"A4", "another run's"}}); // a run of an earlier sheet finished meanwhile
        // Noted after the setup ratings, which have entries of their own, so the click must add
        // exactly one.
        const auto undoDepth = sheet.model.undoStack().size();
        QSignalSpy dismissed(sheet.view, &AskAIView::dismiss);
        sheet.view->pickButton()->click();
        QCOMPARE(dismissed.size(), 1);
        // Only the flag changes; the stars and the label given earlier stay.
        QCOMPARE(sheet.model.rating("A1"), (Rating{3, Rating::Flag::pick, Rating::Label::green}));
        // The model's picks now name A4, so an untouched A4 shows that the button works from this
        // sheet's own results.
        QCOMPARE(sheet.model.rating("A4"), Rating{});
        QCOMPARE(sheet.model.undoStack().size(), undoDepth + 1);
        // Ratings are written by a queued task, so the disk is read after it has run.
        sheet.settle();
        QCOMPARE(sheet.onDisk().at("A1"), (Rating{3, Rating::Flag::pick, Rating::Label::green}));
        QVERIFY(!sheet.onDisk().contains("A4"));

        sheet.model.undo();
        QCOMPARE(sheet.model.rating("A1"), (Rating{3, Rating::Flag::none, Rating::Label::green}));
        // A2's pick was made by hand before, so undoing the button's entry leaves it in place.
        QCOMPARE(sheet.model.rating("A2").flag, Rating::Flag::pick);
    }

    void pickTheseWithNothingUnflaggedChangesNothing() {
        Fixture sheet(2);
        sheet.rate("A1", SelvoApp::RatingChanges::togglePick());
        sheet.rate("A2", SelvoApp::RatingChanges::togglePick());
        sheet.sendAndSettle();
        QCOMPARE(sheet.view->pickButton()->text(), QString("Pick These (0)"));
        // Still enabled at zero: the click closes the sheet but changes no rating and adds no undo
        // entry.
        QVERIFY(sheet.view->pickButton()->isEnabled());
        const auto ratings = sheet.model.ratings();
        const auto undoDepth = sheet.model.undoStack().size();
        QSignalSpy dismissed(sheet.view, &AskAIView::dismiss);
        sheet.view->pickButton()->click();
        QCOMPARE(dismissed.size(), 1);
        QCOMPARE(sheet.model.ratings(), ratings);
        QCOMPARE(sheet.model.undoStack().size(), undoDepth);
    }

    void showOnlyTheseSwitchesToAIPicks() {
        Fixture sheet(3);
        sheet.fixture.fakes.ai->pickFirst(1);
        sheet.sendAndSettle();
        QSignalSpy dismissed(sheet.view, &AskAIView::dismiss);
        sheet.view->showOnlyButton()->click();
        QCOMPARE(dismissed.size(), 1);
        // The AI filter shows the photos in the model's picks, so the single result is all that
        // stays visible.
        QCOMPARE(sheet.model.filter(), SelvoModel::Filter::ai);
        QCOMPARE(ModelSupport::idsOf(sheet.model.visibleShots()), std::vector<std::string>{"A1"});
    }

    void aChosenPhotoNoLongerListedGetsNoRow() {
        Fixture sheet(3);
        sheet.fixture.fakes.ai->pickFirst(2);
        sheet.view->sendButton()->click();
        // Works on a copy and hands it back, so the model changes in one step while the run is
        // still queued.
        auto shots = sheet.model.shots();
        shots.erase(shots.begin()); // A1 leaves the list before the answer comes
        sheet.model.setShots(shots);
        sheet.settle();
        // The heading counts the picks in the answer, while rows are made only for photos still
        // listed: two chosen, one row.
        QCOMPARE(sheet.view->resultsPane()->heading()->text(), QString("2 photos chosen"));
        QCOMPARE(sheet.view->resultsPane()->thumbnails().size(), 1u);
        QVERIFY(sheet.model.aiPicks().contains("A1"));
    }

    void thumbnailsLoadOnlyForRowsScrolledIntoView() {
        Fixture sheet(30);
        // The starting value of 20 would ask for too few, and the list must be long enough that
        // its last row begins out of view.
        sheet.view->form()->countStepper()->setValue(30);
        sheet.sendAndSettle();
        const auto& thumbnails = sheet.view->resultsPane()->thumbnails();
        QCOMPARE(thumbnails.size(), 30u);
        QTRY_VERIFY(!thumbnails.front()->currentKey().isEmpty());
        QCOMPARE(thumbnails.front()->currentKey(), SelvoApp::PreviewFeed::key(sheet.model.shots()[0], 400));
        // An empty key means this row has not asked for its picture. It stays so until scrolling
        // brings the row into view.
        QVERIFY(thumbnails.back()->currentKey().isEmpty());
        QScrollBar* bar = sheet.view->resultsPane()->list()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(!thumbnails.back()->currentKey().isEmpty());
    }

    void theStoreEditionAsksOnceForEachService() {
        Fixture sheet(2, SelvoEdition::Kind::appStore);
        // The second service has a key from the start, so what stops its run further down is the
        // missing consent.
        AIKeyStore::setKey("sk-openai", AIProvider::openai);
        auto& defaults = *sheet.model.services().defaults;
        sheet.view->sendButton()->click();
        QCOMPARE(sheet.view->phase(), Phase::askingConsent);
        // The question comes before any request, so no preview has left at this point.
        QVERIFY(sheet.fixture.fakes.ai->sent().empty());
        QCOMPARE(sheet.view->consentHeading()->text(), QString("Send previews to Anthropic?"));
        QCOMPARE(sheet.view->consentBody()->text(), AskAITexts::consentBody("Anthropic"));
        QCOMPARE(sheet.view->consentNote()->text(),
                 QString("Anthropic handles them under your account with them, and bills you for what you use. You can "
                         "revoke this in Settings ▸ AI."));
        QCOMPARE(sheet.view->privacyLink()->text(), QString("Anthropic's privacy policy"));
        QCOMPARE(sheet.shownButtons(), (QStringList{"Cancel", "Allow"}));
        QVERIFY(sheet.view->allowButton()->isDefault());
        ViewFixture::OpenedLinks links;
        sheet.view->privacyLink()->click();
        QCOMPARE(links.opened, QList<QUrl>{QUrl(SelvoKit::AIProviders::privacyPage(AIProvider::anthropic).data())});

        sheet.view->allowButton()->click();
        // Allowing stores the consent and goes straight on to the run, without a second click on
        // Send.
        QVERIFY(AISettings::consented(defaults, AIProvider::anthropic));
        QCOMPARE(sheet.view->phase(), Phase::running);
        sheet.settle();
        QCOMPARE(sheet.fixture.fakes.ai->sent().size(), 1u);

        // Presents a new sheet, clicks Send and returns the phase right after the click, before
        // the run's task gets its turn.
        const auto again = [&] {
            sheet.present(SelvoEdition::Kind::appStore);
            sheet.view->sendButton()->click();
            return sheet.view->phase();
        };
        QCOMPARE(again(), Phase::running); // allowed before
        sheet.settle();
        // The sheet presented next picks up the new service. Consent is stored for each service,
        // so the earlier one does not cover it.
        AISettings::setProvider(defaults, AIProvider::openai);
        QCOMPARE(again(), Phase::askingConsent); // another service asks again
        QCOMPARE(sheet.view->consentHeading()->text(), QString("Send previews to OpenAI?"));
        sheet.view->cancelButton()->click();
        // Cancelling the question records no consent.
        QVERIFY(!AISettings::consented(defaults, AIProvider::openai));
    }

    void theDirectEditionNeverAsks() {
        Fixture sheet(2, SelvoEdition::Kind::direct);
        sheet.view->sendButton()->click();
        QCOMPARE(sheet.view->phase(), Phase::running);
        sheet.settle();
        // Running without asking must not leave a consent behind, or another edition using the
        // same defaults would take it as given.
        QVERIFY(!sheet.model.services().defaults->object("AIConsent.anthropic"));
    }

    void closingTheSheetDuringARunStillDeliversItsPicks() {
        // Built without the fixture's dialog, because closing has to go through the browser that
        // owns the sheet.
        ViewFixture::Model fixture;
        ModelSupport::PhotoFolder photos;
        for (const char* name : {"A1.jpg", "A2.jpg"}) photos.jpeg(name);
        fixture.model.open(photos.path());
        fixture.fakes.tasks->settle();
        AIKeyStore::setKey("sk-test", AIProvider::anthropic);
        SelvoApp::PreviewFeed feed{fixture.model.sharedPreviews(), fixture.viewTasks};
        SelvoApp::BrowserView browser(fixture.model, feed);
        // The edition is installed on the browser this time, and the sheet opened from it runs
        // without asking.
        SelvoEdition::install(&browser, {SelvoEdition::Kind::direct});
        browser.show();
        fixture.model.setShowAskAI(true);
        // A QPointer turns null when the dialog is deleted, which the check for its end below
        // depends on.
        QPointer<QDialog> dialog = browser.askAISheet()->dialog();
        QVERIFY(dialog);
        auto* view = dialog->findChild<AskAIView*>();
        QVERIFY(view);
        fixture.fakes.tasks->settle();
        view->sendButton()->click();
        // Cancelled while the run is still queued, so the whole run takes place after the sheet
        // was dismissed.
        view->cancelButton()->click();
        QVERIFY(!fixture.model.showAskAI());
        // The deletion may need the event loop, so the pointer is polled.
        QTRY_VERIFY(!dialog);
        fixture.fakes.tasks->settle();
        // The run hands its picks to the model, which outlives the sheet, so both photos arrive.
        QCOMPARE(fixture.model.aiPicks().size(), 2u);
    }

    void aFolderChangedDuringARunDropsItsPicks() {
        Fixture sheet(2);
        ModelSupport::PhotoFolder other;
        // The new folder also has a photo called A1. A stale pick would match it by id, so the run
        // has to be dropped because the folder changed.
        other.jpeg("A1.jpg");
        sheet.view->sendButton()->click();
        sheet.model.open(other.path());
        sheet.settle();
        QVERIFY(sheet.model.aiPicks().empty());
        // Back to the form without an error: a run overtaken by a change of folder does not count
        // as a failure.
        QCOMPARE(sheet.view->phase(), Phase::composing);
        QVERIFY(!sheet.view->errorRow()->isVisible());
    }
};

// Written out in place of QTEST_MAIN, because the locale has to be in the environment before the
// application starts and Qt reads it. Otherwise 12,400 could be grouped differently.
int main(int argc, char** argv) {
    qputenv("LC_ALL", "en_US.UTF-8"); // the token estimate is grouped as the system's locale groups
    QApplication application(argc, argv);
    AskAIViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AskAIViewTest.moc"
