/*
 * Builds the form for the AI service and keeps it in step with the settings and the keyring.
 * load() fills the fields for the service shown; save() stores them and may send a test request.
 * Both leave the keyring work to the task runner and take the result back through a held ticket,
 * so a result that has been overtaken is dropped. What the view knows sits in its fields, and
 * refresh() derives texts, visibility and enabled buttons from them, so a change of those fields
 * must end in refresh().
 */
#include "SelvoApp/Views/AISettingsView.h"

#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/AISettings.h"
#include "SelvoApp/BackgroundTask.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/LinkButton.h"
#include "SelvoApp/Views/TrimmedBlanks.h"

#include "SelvoKit/AICuller.h"
#include "SelvoKit/AIError.h"
#include "SelvoKit/AIKeyStore.h"
#include "SelvoKit/JPEGEncoder.h"
#include "SelvoKit/UnicodeText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace SelvoApp {
namespace {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;
using SelvoKit::AIProvider;
namespace AIProviders = SelvoKit::AIProviders;

// The settings test picture: 64 × 48 of one light blue.
ByteKit::Bytes testPicture() {
    SelvoKit::Image picture(64, 48);
    const std::uint8_t colour[4] = {102, 153, 230, 255}; // sRGB 0.4, 0.6, 0.9
    for (std::size_t i = 0; i < picture.byteSize(); i += 4) std::copy(colour, colour + 4, picture.pixels() + i);
    // A failed encoding becomes an empty picture instead of an error of its own.
    return SelvoKit::encodeJPEG(picture).value_or(ByteKit::Bytes());
}

// What one test request says about a client: that it works, or the failure.
std::string tested(const SelvoKit::AIClient& client, std::stop_token stop) {
    const SelvoKit::AIPhoto photo{"P1", testPicture()};
    try {
        // The choice that comes back is ignored: returning without an AIError is what counts as
        // working.
        client.choose({&photo, 1}, "Pick this photo.", 1, std::move(stop));
    } catch (const SelvoKit::AIError& error) {
        return error.what();
    }
    return "Works: " + std::string(AIProviders::company(client.provider)) + " answered with " + client.model + ".";
}

// The end of a save: what the status line says, and whether the keyring holds a key now (unknown after a
// refused change, which leaves the old key).
struct SaveResult {
    std::string status;
    std::optional<bool> keyStored;
};

// Stores a trimmed, sendable key (empty: removes it), then tests the service with it when asked.
SaveResult storeKey(const std::string& key, AIProvider provider, const SelvoApp::UserDefaults& defaults,
                    const std::shared_ptr<SelvoKit::HTTPTransport>& transport, bool test, std::stop_token stop) {
    try {
        SelvoKit::AIKeyStore::setKey(key, provider);
    } catch (const std::exception& failure) {
        // Returns before the test, so a key the keyring refused is not tried out. The empty second
        // value tells the view to keep what it knew about the stored key.
        return {(key.empty() ? "Couldn't remove the key: " : "Couldn't save the key: ") + std::string(failure.what()),
                std::nullopt};
    }
    SaveResult result{key.empty() ? "Key removed." : "Saved.", !key.empty()};
    if (test) {
        // Without a client for this service no request is made, and the status stays "Saved."
        if (const auto client = AISettings::client(defaults, provider, transport)) {
            // The verdict replaces "Saved." but keyStored stays true even when the test fails,
            // because the key remains in the keyring.
            result.status = tested(*client, std::move(stop));
        }
    }
    return result;
}

} // namespace

// Only builds the widgets; the stored model name, consent and key come with load() when the view
// is shown. The initial value of shown is read through model, so model must stay declared before
// it.
AISettingsView::AISettingsView(SelvoModel& shownModel, QWidget* parent)
    : QWidget(parent), model(shownModel), shown(AISettings::provider(*model.services().defaults)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* form = new QWidget(this);
    form->setFixedWidth(formWidth);
    auto* rows = new QFormLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setVerticalSpacing(10);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    service = new QComboBox(form);
    for (const AIProvider provider : SelvoKit::allAIProviders) service->addItem(QString::fromUtf8(AIProviders::name(provider)));
    // The provider's numeric value doubles as its row here and its place in allAIProviders, so the
    // enumeration and that list must keep the same order.
    service->setCurrentIndex(int(shown));
    // activated fires for the user's picks only, so setCurrentIndex in refresh() does not come
    // back into choose().
    connect(service, &QComboBox::activated, this, [this](int index) { choose(SelvoKit::allAIProviders[std::size_t(index)]); });
    rows->addRow(QStringLiteral("Service"), service);

    key = new QLineEdit(form);
    key->setEchoMode(QLineEdit::Password);
    // textEdited reports typing but not setText or clear, so filling the field in load() does not
    // count as an edit.
    connect(key, &QLineEdit::textEdited, this, [this] {
        keyEdited = true;
        refresh();
    });
    rows->addRow(QStringLiteral("API key"), key);

    auto* keyRow = new QHBoxLayout;
    link = new LinkButton({}, form);
    keyRow->addWidget(link, 0, Qt::AlignVCenter);
    keyRow->addStretch(1);
    removeKey = new QPushButton(QStringLiteral("Remove Key"), form);
    // Removing is saving with an empty field, which storeKey takes as removal. The model name in
    // its field is therefore stored along with it.
    connect(removeKey, &QPushButton::clicked, this, [this] {
        key->clear();
        save(false);
    });
    keyRow->addWidget(removeKey, 0, Qt::AlignVCenter);
    rows->addRow(QString(), keyRow);

    modelName = new QLineEdit(form);
    rows->addRow(QStringLiteral("Model"), modelName);

    auto* testRow = new QHBoxLayout;
    testRow->setSpacing(10);
    saveAndTest = new QPushButton(form);
    connect(saveAndTest, &QPushButton::clicked, this, [this] { save(true); });
    testRow->addWidget(saveAndTest, 0, Qt::AlignTop);
    statusText = LumivexStyle::wrappingLabel({}, TextStyle::caption, TextColour::secondary);
    statusText->setObjectName("status");
    testRow->addWidget(statusText, 1, Qt::AlignVCenter);
    testRow->addStretch(0);
    rows->addRow(QString(), testRow);

    consent = new QWidget(form);
    auto* consentLine = new QHBoxLayout(consent);
    consentLine->setContentsMargins(0, 0, 0, 0);
    consentText = LumivexStyle::textLabel({}, TextStyle::caption);
    consentLine->addWidget(consentText, 0, Qt::AlignVCenter);
    consentLine->addStretch(1);
    revoke = new QPushButton(QStringLiteral("Revoke"), consent);
    // Takes effect at once for the service shown at the click, without a save. The consented field
    // is the view's own copy and must follow, or the row would stay visible.
    connect(revoke, &QPushButton::clicked, this, [this] {
        AISettings::setConsent(*model.services().defaults, false, shown);
        consented = false;
        refresh();
    });
    consentLine->addWidget(revoke, 0, Qt::AlignVCenter);
    rows->addRow(QString(), consent);

    privacy = LumivexStyle::wrappingLabel({}, TextStyle::caption, TextColour::secondary);
    rows->addRow(privacy);

    outer->addWidget(form, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    refresh();
}

void AISettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on each show event, so the fields return to what is stored and text typed but not saved
    // is lost.
    load();
}

void AISettingsView::choose(AIProvider provider) {
    // Picking the service already shown must not reload, which would wipe a key being typed.
    if (provider == shown) return;
    shown = provider;
    AISettings::setProvider(*model.services().defaults, provider);
    load();
}

void AISettingsView::load() {
    const auto& defaults = *model.services().defaults;
    consented = AISettings::consented(defaults, shown);
    // The stored name may be empty; the field then shows the service's default model as its
    // placeholder.
    modelName->setText(QString::fromStdString(AISettings::storedModel(defaults, shown)));
    status.reset();
    // Cleared before the lookup starts, so the key of the service shown before is not left
    // standing under the new one.
    key->clear();
    keyEdited = false;
    keyStored = false;
    // Assigning the new ticket cancels the lookup before it, so a slow answer for one service
    // cannot land in the field of another.
    keyLookup = BackgroundTask::run(
        *model.services().tasks, TaskRunner::Priority::userInitiated,
        [provider = shown](const Ticket&) { return SelvoKit::AIKeyStore::key(provider); },
        [this](std::optional<std::string> stored) {
            keyStored = stored && !stored->empty();
            // A key the user began typing while the keyring was answering is kept. keyStored is
            // updated either way, so Remove Key becomes available.
            if (!keyEdited) key->setText(QString::fromStdString(stored.value_or("")));
            refresh();
        });
    // Shows the service, model and consent right away instead of waiting for the keyring.
    refresh();
}

void AISettingsView::save(bool thenTest) {
    const std::string trimmedKey = SelvoKit::UnicodeText::trimmed(key->text().toStdString());
    // Checked before anything is stored, so a key that cannot be sent also leaves the model name
    // and service unsaved.
    if (!SelvoKit::AIKeyStore::isSendable(trimmedKey)) {
        status = QString::fromUtf8(SelvoKit::AIKeyStore::unsendableKeyMessage);
        refresh();
        return;
    }
    auto& defaults = *model.services().defaults;
    // Model name and service are stored here at once and stay stored even if the keyring then
    // refuses the key.
    AISettings::setStoredModel(defaults, shown, trimmedBlanks(modelName->text()).toStdString());
    AISettings::setProvider(defaults, shown);
    // An empty key means removal and leaves nothing to test with.
    const bool test = thenTest && !trimmedKey.empty();
    // Set before the refresh() at the end, which disables both buttons until the result arrives,
    // so they cannot start a second save beside this one.
    saving = true;
    testRunning = test;
    if (test) status = QStringLiteral("Testing…");
    // The save and its test run to the end also when the tab goes meanwhile; only their result is then dropped.
    keySave = Ticket();
    // The task works on captured copies because it runs on another thread and may outlast the
    // view. It only passes this on to the result handler, which the ticket keeps from running once
    // the view is gone.
    model.services().tasks->detach(
        TaskRunner::Priority::userInitiated,
        [this, watch = keySave.ticket(), trimmedKey, provider = shown, defaults = model.services().defaults,
         transport = model.services().aiTransport, test, stop = model.aiStop()] {
            const SaveResult result = storeKey(trimmedKey, provider, *defaults, transport, test, stop);
            BackgroundTask::post(watch, [this, provider, result] {
                // Cleared whatever service is shown by now: the flags belong to the view as a
                // whole, and left set they would keep its buttons disabled.
                saving = false;
                testRunning = false;
                // After a switch of service the result belongs to the one no longer shown.
                if (provider == shown) {
                    // No value means the keyring refused the change, so the earlier state still
                    // holds.
                    if (result.keyStored) keyStored = *result.keyStored;
                    status = QString::fromStdString(result.status);
                }
                refresh();
            });
        });
    refresh();
}

void AISettingsView::refresh() {
    const QString company = QString::fromUtf8(AIProviders::company(shown));
    if (service->currentIndex() != int(shown)) service->setCurrentIndex(int(shown));
    key->setPlaceholderText(QStringLiteral("Paste your %1 API key").arg(company));
    link->setText(QStringLiteral("Get a key from %1…").arg(company));
    link->setAddress(QUrl(QString::fromUtf8(AIProviders::keyPage(shown))));
    // The link's width depends on the company's name, so the layout has to measure it again.
    link->updateGeometry();
    removeKey->setEnabled(keyStored && !saving);
    modelName->setPlaceholderText(QString::fromUtf8(AIProviders::defaultModel(shown)));
    saveAndTest->setText(testRunning ? QStringLiteral("Testing…") : QStringLiteral("Save and Test"));
    // An empty field cannot be saved from here; taking a key away is left to Remove Key.
    saveAndTest->setEnabled(!key->text().isEmpty() && !testRunning && !saving);
    statusText->setText(status.value_or(QString()));
    // Hidden when there is no status, which differs from a status with an empty text.
    statusText->setVisible(status.has_value());
    consent->setVisible(consented);
    consentText->setText(QStringLiteral("You've allowed Selvo to send previews to %1.").arg(company));
    // The first arg() fills %1 with the pixel width, the second puts the company into both places
    // marked %2.
    privacy->setText(QStringLiteral("Ask an AI is the one part of Selvo that sends anything off this computer: small "
                                    "previews (about %1 pixels wide) of the photos you choose, sent to %2 with your "
                                    "key, only when you ask. Your key is kept in your keyring. %2 bills your account "
                                    "for what you use.")
                         .arg(SelvoKit::AICuller::previewPixels)
                         .arg(company));
}

} // namespace SelvoApp
