#pragma once

#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Ticket.h"
#include "SelvoKit/AIClient.h"
#include "SelvoKit/AICuller.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QPushButton;

namespace LumivexStyle {
class Spinner;
}

namespace SelvoApp {

class AskAIForm;
class AskAIResults;
class LinkButton;
class PreviewFeed;
struct AskAIOutcome;

// The Ask an AI sheet: asks the configured service to choose photos of the open shoot. Before anything is sent
// it shows a set-up hint (no key stored), the consent step (the store edition, once per service) or the request
// form; a run shows its progress, ends in the error row or the chosen photos, whose picks go to the model.
// The run belongs to the model: closing the sheet does not stop it, and its picks still reach the model.
// The service's client is read from the keyring off the GUI thread when the sheet opens and again when its
// window is activated (after a visit to the Settings window).
class AskAIView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 560;

    enum class Phase { loading, notSetUp, askingConsent, composing, running, results };

    AskAIView(SelvoModel& model, PreviewFeed& feed, QWidget* parent = nullptr);

    // Fills a sheet's dialog with the view; the dialog follows the view's size and closes when it is dismissed.
    static AskAIView* fill(QDialog& dialog, SelvoModel& model, PreviewFeed& feed);

    Phase phase() const;
    // What a run sends: the shots (or only the visible ones) that are not rejects, in order.
    Shots photos() const;
    std::string request() const;
    const std::optional<SelvoKit::AIClient>& client() const { return configured; }
    const std::vector<SelvoKit::AICuller::ShotPick>& results() const { return chosen; }
    const std::optional<std::string>& error() const { return failure; }

    // The send button's action: the consent step first where the edition asks for it, else the run.
    void send();
    // Starts a run with the form as it is now; nothing without a client.
    void run();

    QLabel* subtitle() const { return subtitleText; }
    QWidget* setupPane() const { return setup; }
    QPushButton* setUpButton() const { return setUp; }
    QWidget* consentPane() const { return consent; }
    QLabel* consentHeading() const { return consentTitle; }
    QLabel* consentBody() const { return consentText; }
    QLabel* consentNote() const { return consentCallout; }
    LinkButton* privacyLink() const { return privacy; }
    AskAIForm* form() const { return requestForm; }
    AskAIResults* resultsPane() const { return resultsList; }
    QWidget* errorRow() const { return errorLine; }
    QLabel* errorText() const { return errorLabel; }
    QWidget* progressRow() const { return progressLine; }
    QLabel* statusText() const { return statusLabel; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* allowButton() const { return allow; }
    QPushButton* sendButton() const { return sendPreviews; }
    QPushButton* showOnlyButton() const { return showOnly; }
    QPushButton* pickButton() const { return pickThese; }
    QPushButton* doneButton() const { return done; }

signals:
    // The sheet is to close.
    void dismiss();

protected:
    bool event(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSetup();
    QWidget* makeConsent();
    QWidget* makeErrorRow();
    QWidget* makeProgressRow();
    QLayout* makeButtons();
    void loadClient();
    void finish(const AskAIOutcome& outcome);
    ShotIDs resultIDs() const;
    // Hands `each` the photos a run sends, in order; photoCount() counts them without copying.
    void forEachPhoto(const std::function<void(const SelvoKit::Shot&)>& each) const;
    std::size_t photoCount() const;
    bool canSend(std::size_t sending) const;
    void refresh();

    SelvoModel& model;

    std::optional<SelvoKit::AIClient> configured;
    bool loaded = false;
    bool loadingClient = false;
    bool askingConsent = false;
    bool running = false;
    std::string status;
    std::optional<std::string> failure;
    std::vector<SelvoKit::AICuller::ShotPick> chosen;
    HeldTicket clientLoad;
    HeldTicket runWatch;

    QLabel* subtitleText;
    LumivexStyle::Spinner* loadingSpinner;
    QWidget* setup;
    QPushButton* setUp;
    QWidget* consent;
    QLabel* consentTitle;
    QLabel* consentText;
    QLabel* consentCallout;
    LinkButton* privacy;
    AskAIForm* requestForm;
    AskAIResults* resultsList;
    QWidget* errorLine;
    QLabel* errorLabel;
    QWidget* progressLine;
    QLabel* statusLabel;
    QPushButton* cancel;
    QPushButton* allow;
    QPushButton* sendPreviews;
    QPushButton* showOnly;
    QPushButton* pickThese;
    QPushButton* done;
};

} // namespace SelvoApp
