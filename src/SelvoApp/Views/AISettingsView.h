#pragma once

#include "SelvoApp/Ticket.h"
#include "SelvoKit/AIProvider.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace SelvoApp {

class LinkButton;
class SelvoModel;

// The Settings window's AI tab: the service, its API key (kept in the keyring), its model name, a test with one
// tiny picture, and the consent given to it. It edits copies and stores them when the user saves, removes the
// key, revokes consent or switches service. Keyring calls and the test run off the GUI thread; their results
// are dropped when the tab goes, and a result for a service no longer shown changes nothing on screen.
class AISettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 480;

    explicit AISettingsView(SelvoModel& model, QWidget* parent = nullptr);

    SelvoKit::AIProvider provider() const { return shown; }
    bool testing() const { return testRunning; }

    QComboBox* servicePicker() const { return service; }
    QLineEdit* keyField() const { return key; }
    LinkButton* keyLink() const { return link; }
    QPushButton* removeKeyButton() const { return removeKey; }
    QLineEdit* modelField() const { return modelName; }
    QPushButton* saveButton() const { return saveAndTest; }
    QLabel* statusLabel() const { return statusText; }
    QWidget* consentRow() const { return consent; }
    QLabel* consentLabel() const { return consentText; }
    QPushButton* revokeButton() const { return revoke; }
    QLabel* privacyNote() const { return privacy; }

protected:
    void showEvent(QShowEvent*) override;

private:
    void choose(SelvoKit::AIProvider provider);
    void load();
    void save(bool thenTest);
    void refresh();

    SelvoModel& model;
    SelvoKit::AIProvider shown;
    std::optional<QString> status;
    bool testRunning = false;
    bool saving = false;
    bool consented = false;
    bool keyStored = false; // the keyring holds a key for the service shown
    bool keyEdited = false; // typed into since the last load
    HeldTicket keyLookup;
    HeldTicket keySave;

    QComboBox* service;
    QLineEdit* key;
    LinkButton* link;
    QPushButton* removeKey;
    QLineEdit* modelName;
    QPushButton* saveAndTest;
    QLabel* statusText;
    QWidget* consent;
    QLabel* consentText;
    QPushButton* revoke;
    QLabel* privacy;
};

} // namespace SelvoApp
