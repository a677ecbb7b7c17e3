/*
 * Checks how the AI settings are read, written and turned into a client. The chosen service, the
 * model and the consent live in a UserDefaults store, the last two under a separate name per
 * service, while keys are kept apart in AIKeyStore. AISettings::client brings both together and
 * gives nothing when the service asked for has no key.
 */
#include "SelvoApp/AISettings.h"

#include "ModelSupport/AIKeyring.h"
#include "ModelSupport/FakeAITransport.h"
#include "SelvoApp/UserDefaults.h"

#include "SelvoKit/AIKeyStore.h"

#include <QTest>

using SelvoKit::AIProvider;
namespace AISettings = SelvoApp::AISettings;

class AISettingsTest : public QObject {
    Q_OBJECT
    ModelSupport::AIKeyring keyring;

    // Launch arguments can supply settings too, as a dashed name followed by its value.
    static std::shared_ptr<SelvoApp::UserDefaults> defaults(const std::vector<std::string>& arguments = {}) {
        return std::make_shared<SelvoApp::UserDefaults>(arguments);
    }

private slots:
    void aFreshInstallationAsksClaudeWithItsDefaultModel() {
        const auto fresh = defaults();
        QCOMPARE(AISettings::provider(*fresh), AIProvider::anthropic);
        QCOMPARE(AISettings::model(*fresh, AIProvider::anthropic), std::string("claude-sonnet-5-5"));
        // storedModel gives only what was saved, here nothing, while model fills the gap with the
        // service's default.
        QCOMPARE(AISettings::storedModel(*fresh, AIProvider::anthropic), std::string());
        for (const auto provider : SelvoKit::allAIProviders) QVERIFY(!AISettings::consented(*fresh, provider));
    }

    // Qt Test pairs this with the slot of the same name without the suffix and runs that slot once
    // per row.
    void theServiceMatchesItsRawValueExactly_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<AIProvider>("read");
        QTest::newRow("xai") << "xai" << AIProvider::xai;
        QTest::newRow("openai") << "openai" << AIProvider::openai;
        // Matching is case-sensitive, and text that names no service falls back to the default,
        // anthropic.
        QTest::newRow("capitalised") << "OpenAI" << AIProvider::anthropic;
        QTest::newRow("unknown") << "gemini" << AIProvider::anthropic;
    }
    void theServiceMatchesItsRawValueExactly() {
        QFETCH(QString, stored);
        QFETCH(AIProvider, read);
        const auto store = defaults();
        // Written as raw text, since setProvider could not store a value that is not a service.
        store->set("AIProvider", stored.toStdString());
        QCOMPARE(AISettings::provider(*store), read);
        // A launch argument counts as well.
        QCOMPARE(AISettings::provider(*defaults({"Selvo", "-AIProvider", stored.toStdString()})), read);
        AISettings::setProvider(*store, AIProvider::openai);
        QCOMPARE(store->text("AIProvider"), std::optional<std::string>("openai"));
    }

    void eachServiceHasItsOwnModelAndConsent() {
        const auto store = defaults();
        // An empty model means none was chosen, so the default comes back.
        AISettings::setStoredModel(*store, AIProvider::openai, "");
        QCOMPARE(AISettings::model(*store, AIProvider::openai), std::string("gpt-5"));
        // The spaces must survive: the name is stored and returned without trimming.
        AISettings::setStoredModel(*store, AIProvider::openai, " gpt-5-mini ");
        QCOMPARE(AISettings::model(*store, AIProvider::openai), std::string(" gpt-5-mini "));
        QCOMPARE(store->text("AIModel.openai"), std::optional<std::string>(" gpt-5-mini "));
        QCOMPARE(AISettings::model(*store, AIProvider::xai), std::string("grok-4"));

        AISettings::setConsent(*store, true, AIProvider::anthropic);
        QVERIFY(AISettings::consented(*store, AIProvider::anthropic));
        QVERIFY(!AISettings::consented(*store, AIProvider::openai));
        QVERIFY(store->boolean("AIConsent.anthropic"));
        AISettings::setConsent(*store, false, AIProvider::anthropic);
        QVERIFY(!AISettings::consented(*store, AIProvider::anthropic));
    }

    void theClientIsTheChosenServicesWithItsKey() {
        SELVO_NEEDS_AI_KEYRING(keyring);
        const auto store = defaults();
        const auto transport = std::make_shared<ModelSupport::FakeAITransport>();
        // The default service is already chosen, but without a key there is no client.
        QVERIFY(!AISettings::client(*store, transport));

        SelvoKit::AIKeyStore::setKey("sk-openai", AIProvider::openai);
        QVERIFY(!AISettings::client(*store, transport)); // Claude is still the chosen one
        AISettings::setProvider(*store, AIProvider::openai);
        AISettings::setStoredModel(*store, AIProvider::openai, "gpt-5-mini");
        const auto client = AISettings::client(*store, transport);
        QVERIFY(client);
        QCOMPARE(client->provider, AIProvider::openai);
        QCOMPARE(client->model, std::string("gpt-5-mini"));
        QCOMPARE(client->key, std::string("sk-openai"));
        // Compares pointers, so the client must hold the very transport it was given. The cast
        // gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(client->session, std::static_pointer_cast<SelvoKit::HTTPTransport>(transport));
        QCOMPARE(client->endpointOverride, std::nullopt);
        QVERIFY(AISettings::client(*store, AIProvider::openai, transport));
        // Naming a service bypasses the chosen one, but still requires that service's own key.
        QVERIFY(!AISettings::client(*store, AIProvider::xai, transport));
        QVERIFY(AISettings::client(*store, AIProvider::openai, nullptr)->session); // the standard transport
        // Removes the key set above so that it doesn't outlast the test.
        keyring.clearKeys();
    }
};

// The class is declared in a source file, so the code moc generates for it has to be included
// after it.
QTEST_MAIN(AISettingsTest)
#include "AISettingsTest.moc"
