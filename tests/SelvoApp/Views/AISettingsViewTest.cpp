/*
 * Drives the AI settings tab with simulated clicks and typing, against a fake AI service and a
 * keyring made for tests. Keyring reads, saves and test requests are queued as tasks: a check made
 * before settle sees the tab right after the click, one made after it sees the outcome. Outcomes
 * are looked up in the widgets, in the stored defaults, in the keyring and in the list of requests
 * the fake service received. The keyring belongs to the test class, so the tests share it.
 */
#include "SelvoApp/Views/AISettingsView.h"

#include "SelvoApp/AISettings.h"
#include "SelvoApp/Views/LinkButton.h"
#include "ModelSupport/AIKeyring.h"
#include "OpenedLinks.h"
#include "ViewFixture.h"

#include "SelvoKit/AIKeyStore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

using SelvoApp::AISettingsView;
using SelvoKit::AIProvider;
namespace AIKeyStore = SelvoKit::AIKeyStore;
namespace AISettings = SelvoApp::AISettings;

namespace {

// One settings tab over a model of its own, with helpers that act as a user would.
struct Tab {
    // Shown at once, because isVisible is false for every child of a hidden view and the
    // visibility checks would mean nothing.
    Tab() { view->show(); }

    void settle() { fixture.fakes.tasks->settle(); }
    SelvoApp::UserDefaults& defaults() { return *fixture.model.services().defaults; }

    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand. The enum's value doubles as the row, so the picker must list the
    // services in the enum's order.
    void choose(AIProvider provider) {
        view->servicePicker()->setCurrentIndex(int(provider));
        emit view->servicePicker()->activated(int(provider));
    }
    // Key clicks make the field emit textEdited for each character, as real typing does; setText
    // would not.
    void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }
    // A hidden label counts as no status, so text left over in it is not mistaken for a message on
    // screen.
    QString status() const { return view->statusLabel()->isVisible() ? view->statusLabel()->text() : QString(); }

    // Declared before the view, so the model exists when the view is built and outlives it.
    ViewFixture::Model fixture;
    std::unique_ptr<AISettingsView> view = std::make_unique<AISettingsView>(fixture.model);
};

} // namespace

class AISettingsViewTest : public QObject {
    Q_OBJECT
    ModelSupport::AIKeyring keyring;

private slots:
    // Qt Test calls this before each test function, not once for the class.
    void init() {
        SELVO_NEEDS_AI_KEYRING(keyring);
    }

    void aFirstOpeningOffersClaudeWithNothingStored() {
        Tab tab;
        tab.settle();
        QCOMPARE(tab.view->servicePicker()->currentText(), QString("Claude (Anthropic)"));
        QCOMPARE(tab.view->servicePicker()->count(), 3);
        QCOMPARE(tab.view->servicePicker()->itemText(2), QString("Grok (xAI)"));
        QCOMPARE(tab.view->keyField()->text(), QString());
        QCOMPARE(tab.view->keyField()->echoMode(), QLineEdit::Password);
        QCOMPARE(tab.view->keyField()->placeholderText(), QString("Paste your Anthropic API key"));
        // The field is empty and the default model appears only as a placeholder, so a default
        // can't be mistaken for a stored choice.
        QCOMPARE(tab.view->modelField()->text(), QString());
        QCOMPARE(tab.view->modelField()->placeholderText(), QString("claude-sonnet-5-5"));
        QCOMPARE(tab.view->keyLink()->text(), QString("Get a key from Anthropic…"));
        QVERIFY(!tab.view->removeKeyButton()->isEnabled());
        QCOMPARE(tab.view->saveButton()->text(), QString("Save and Test"));
        // Without a key there is nothing to save or test.
        QVERIFY(!tab.view->saveButton()->isEnabled());
        QVERIFY(!tab.view->consentRow()->isVisible());
        QVERIFY(!tab.view->statusLabel()->isVisible());
        QCOMPARE(tab.view->privacyNote()->text(),
                 QString("Ask an AI is the one part of Selvo that sends anything off this computer: small previews "
                         "(about 768 pixels wide) of the photos you choose, sent to Anthropic with your key, only "
                         "when you ask. Your key is kept in your keyring. Anthropic bills your account for what you "
                         "use."));
        QVERIFY(tab.view->privacyNote()->wordWrap());
    }

    void theKeyLinkOpensTheServicesKeyPage() {
        // Created before the click so that the opened address lands in its list.
        ViewFixture::OpenedLinks links;
        Tab tab;
        tab.choose(AIProvider::xai);
        tab.view->keyLink()->click();
        QCOMPARE(links.opened, (QList<QUrl>{QUrl(QString::fromUtf8(SelvoKit::AIProviders::keyPage(AIProvider::xai).data()))}));
        QCOMPARE(links.opened[0].scheme(), QString("https"));
    }

    void switchingServiceStoresItAtOnceAndShowsItsSettings() {
        // Key, model and consent are all stored for a service that is not selected yet, so seeing
        // them later shows that the switch loads them.
        AIKeyStore::setKey("sk-openai", AIProvider::openai);
        Tab tab;
        AISettings::setStoredModel(tab.defaults(), AIProvider::openai, "gpt-5-mini");
        AISettings::setConsent(tab.defaults(), true, AIProvider::openai);
        tab.settle();
        tab.choose(AIProvider::openai);
        // Checked before settle: the choice is stored during the click itself, while the key
        // arrives later from a task.
        QCOMPARE(AISettings::provider(tab.defaults()), AIProvider::openai);
        tab.settle();
        QCOMPARE(tab.view->keyField()->text(), QString("sk-openai"));
        QCOMPARE(tab.view->keyField()->placeholderText(), QString("Paste your OpenAI API key"));
        QCOMPARE(tab.view->modelField()->text(), QString("gpt-5-mini"));
        QCOMPARE(tab.view->modelField()->placeholderText(), QString("gpt-5"));
        QVERIFY(tab.view->removeKeyButton()->isEnabled());
        QVERIFY(tab.view->consentRow()->isVisible());
        QCOMPARE(tab.view->consentLabel()->text(), QString("You've allowed Selvo to send previews to OpenAI."));

        tab.choose(AIProvider::xai);
        tab.settle();
        // Nothing is stored for this service, so the fields must be emptied instead of keeping the
        // previous service's key and model.
        QCOMPARE(tab.view->keyField()->text(), QString());
        QCOMPARE(tab.view->modelField()->text(), QString());
        QVERIFY(!tab.view->removeKeyButton()->isEnabled());
        QVERIFY(!tab.view->consentRow()->isVisible());

        // A second view on the same model knows the service as soon as it is built, without
        // waiting for any task.
        const AISettingsView reopened(tab.fixture.model);
        QCOMPARE(reopened.provider(), AIProvider::xai);
        QCOMPARE(reopened.servicePicker()->currentText(), QString("Grok (xAI)"));
    }

    void saveAndTestStoresTheTrimmedKeyAndNamesTheDefaultModel() {
        Tab tab;
        tab.choose(AIProvider::openai);
        tab.settle();
        tab.type(tab.view->keyField(), "  sk-new ");
        // A model of blanks is trimmed to an empty text, which stands for the default: the request
        // below names gpt-5.
        tab.type(tab.view->modelField(), "  ");
        QVERIFY(tab.view->saveButton()->isEnabled());
        tab.view->saveButton()->click();
        QCOMPARE(tab.view->saveButton()->text(), QString("Testing…"));
        // Disabled while the test is under way, so a second click can't start another.
        QVERIFY(!tab.view->saveButton()->isEnabled());
        QCOMPARE(tab.status(), QString("Testing…"));
        tab.settle();
        QCOMPARE(tab.status(), QString("Works: OpenAI answered with gpt-5."));
        QCOMPARE(tab.view->saveButton()->text(), QString("Save and Test"));
        QVERIFY(tab.view->saveButton()->isEnabled());
        QCOMPARE(tab.view->keyField()->text(), QString("  sk-new ")); // the field keeps what was typed
        QCOMPARE(AIKeyStore::key(AIProvider::openai), std::optional<std::string>("sk-new"));
        // The empty model is stored as an empty text, not left out.
        QCOMPARE(tab.defaults().text("AIModel.openai"), std::optional<std::string>(""));
        QCOMPARE(AISettings::provider(tab.defaults()), AIProvider::openai);
        QVERIFY(tab.view->removeKeyButton()->isEnabled());

        // One picture labelled P1: 64 × 48 of the test colour, the request "Pick this photo.", one photo asked.
        const auto sent = tab.fixture.fakes.ai->sent();
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(sent[0].labels, std::vector<std::string>{"P1"});
        QCOMPARE(sent[0].instruction, std::string("Request: Pick this photo.\nChoose up to 1 photos. Use only the ids shown."));
        const auto body = nlohmann::json::parse(sent[0].request.body);
        QCOMPARE(body["model"].get<std::string>(), std::string("gpt-5"));
        const std::string url = body["messages"][1]["content"][1]["image_url"]["url"];
        // The picture travels as a data URL, so the base64 part starts right after the first
        // comma.
        const QImage picture = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(url.substr(url.find(',') + 1))));
        QCOMPARE(picture.size(), QSize(64, 48));
        // Encoding may shift colours a little, so the centre pixel is compared with a tolerance of
        // 6 instead of exactly.
        QVERIFY(ViewFixture::distance(picture.pixelColor(32, 24), QColor(102, 153, 230)) <= 6);
    }

    void aRejectedKeyEndsTheTestWithItsMessage() {
        Tab tab;
        // The status 401 decides the message. The text in this answer's body does not reach the
        // tab.
        tab.fixture.fakes.ai->fail(401, R"({"error":{"message":"invalid x-api-key"}})");
        tab.settle();
        tab.type(tab.view->keyField(), "sk-wrong");
        tab.view->saveButton()->click();
        tab.settle();
        QCOMPARE(tab.status(), QString("The AI service didn't accept the API key. Check it in Settings ▸ AI."));
        QCOMPARE(AIKeyStore::key(AIProvider::anthropic), std::optional<std::string>("sk-wrong")); // stays saved
    }

    void removeKeyEmptiesTheFieldAndDeletesTheKey() {
        AIKeyStore::setKey("sk-old", AIProvider::anthropic);
        Tab tab;
        tab.settle();
        QCOMPARE(tab.view->keyField()->text(), QString("sk-old"));
        tab.view->removeKeyButton()->click();
        // The field empties at once; the key leaves the keyring, and the status appears, only when
        // the task has run.
        QCOMPARE(tab.view->keyField()->text(), QString());
        tab.settle();
        QCOMPARE(tab.status(), QString("Key removed."));
        QCOMPARE(AIKeyStore::key(AIProvider::anthropic), std::nullopt);
        QVERIFY(!tab.view->removeKeyButton()->isEnabled());
        QVERIFY(!tab.view->saveButton()->isEnabled());
        // Removing a key must not start a test request.
        QVERIFY(tab.fixture.fakes.ai->sent().empty());
    }

    void aKeyWithAControlCharacterIsRefusedAndTheOldOneStays() {
        AIKeyStore::setKey("sk-old", AIProvider::anthropic);
        Tab tab;
        tab.settle();
        // Typing would not enter a control character, so the text is set directly. That does not
        // emit textEdited, hence the signal on the next line.
        tab.view->keyField()->setText("sk-new\u0007x");
        emit tab.view->keyField()->textEdited(tab.view->keyField()->text());
        tab.view->saveButton()->click();
        tab.settle();
        QCOMPARE(tab.status(), QString("An API key can't contain line breaks or control characters."));
        QCOMPARE(AIKeyStore::key(AIProvider::anthropic), std::optional<std::string>("sk-old"));
        // The refusal ends the save before the test, so the bad key goes neither into the keyring
        // nor to the service.
        QVERIFY(tab.fixture.fakes.ai->sent().empty());
    }

    void revokeHidesTheRowAndKeepsTheOtherServicesConsent() {
        Tab tab;
        // Consent is given after the tab was first shown, so the tab has to be shown again to pick
        // it up.
        AISettings::setConsent(tab.defaults(), true, AIProvider::anthropic);
        AISettings::setConsent(tab.defaults(), true, AIProvider::openai);
        tab.view->hide();
        tab.view->show(); // read again when shown
        tab.settle();
        QVERIFY(tab.view->consentRow()->isVisible());
        QCOMPARE(tab.view->consentLabel()->text(), QString("You've allowed Selvo to send previews to Anthropic."));
        tab.view->revokeButton()->click();
        // No settle is needed: consent lives in the defaults, and the row disappears during the
        // click.
        QVERIFY(!tab.view->consentRow()->isVisible());
        QVERIFY(!AISettings::consented(tab.defaults(), AIProvider::anthropic));
        QVERIFY(AISettings::consented(tab.defaults(), AIProvider::openai));
    }

    void aTestFinishingAfterASwitchShowsNothingUnderTheOtherService() {
        AIKeyStore::setKey("sk-openai", AIProvider::openai);
        Tab tab;
        tab.settle();
        tab.type(tab.view->keyField(), "sk-claude");
        tab.view->saveButton()->click();
        tab.choose(AIProvider::openai); // before the test has run
        tab.settle();
        // Switching does not cancel the test. The request still goes out; only its result is kept
        // from a tab that now shows another service.
        QCOMPARE(tab.fixture.fakes.ai->sent().size(), 1u);
        QCOMPARE(tab.view->keyField()->text(), QString("sk-openai"));
        QCOMPARE(tab.status(), QString());
        QVERIFY(!tab.view->testing());
        QCOMPARE(tab.view->saveButton()->text(), QString("Save and Test"));

        tab.choose(AIProvider::anthropic);
        tab.settle();
        // The key was saved under the service it was typed for, not the one selected when the task
        // ran.
        QCOMPARE(tab.view->keyField()->text(), QString("sk-claude"));
    }

    void aTestFinishingAfterTheTabWentTouchesNothing() {
        Tab tab;
        tab.settle();
        tab.type(tab.view->keyField(), "sk-claude");
        tab.view->saveButton()->click();
        // The view is destroyed while its save and test are still queued. Both must finish without
        // it, so the tasks may not rely on the view being there.
        tab.view.reset();
        tab.settle();
        QCOMPARE(tab.fixture.fakes.ai->sent().size(), 1u);
        QCOMPARE(AIKeyStore::key(AIProvider::anthropic), std::optional<std::string>("sk-claude"));
    }

    // Last: it ends the keyring.
    void aKeyringThatCannotBeReachedIsReportedInsteadOfSaved() {
        AIKeyStore::setKey("sk-old", AIProvider::anthropic);
        Tab tab;
        tab.settle();
        // Stopped only after the tab has loaded the old key, so the save is the step that fails.
        keyring.stop();
        tab.type(tab.view->keyField(), "sk-new");
        tab.view->saveButton()->click();
        tab.settle();
        QVERIFY2(tab.status().startsWith("Couldn't save the key: No keyring is available: "), qPrintable(tab.status()));
        QVERIFY(tab.view->removeKeyButton()->isEnabled()); // the old key is still there
        // A key that could not be saved is not tested either.
        QVERIFY(tab.fixture.fakes.ai->sent().empty());
    }
};

QTEST_MAIN(AISettingsViewTest)
#include "AISettingsViewTest.moc"
