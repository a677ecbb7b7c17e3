/*
 * Drives the sheet from a few state fields: the client, the flags for loading, consent and
 * running, the last failure and the picks. Handlers change these fields and then call refresh(),
 * which derives the phase and sets the widgets from it. Control goes from loadClient() to the
 * form, through send() to the consent step or straight to run(), and comes back through finish().
 * The panes are built once and afterwards only shown, hidden or relabelled.
 */
#include "SelvoApp/Views/AskAIView.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/Spinner.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/AISettings.h"
#include "SelvoApp/AskAIRun.h"
#include "SelvoApp/BackgroundTask.h"
#include "SelvoApp/Edition.h"
#include "SelvoApp/Views/AskAIForm.h"
#include "SelvoApp/Views/AskAIResults.h"
#include "SelvoApp/Views/AskAITexts.h"
#include "SelvoApp/Views/LinkButton.h"
#include "SelvoApp/Views/NamedColours.h"
#include "SelvoApp/Views/SheetParts.h"
#include "SelvoApp/Views/TrimmedBlanks.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace SelvoApp {
namespace {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;
using SelvoKit::Rating;
namespace AIProviders = SelvoKit::AIProviders;

} // namespace

// The panes share one column, since hidden widgets take no room in a layout. They must all exist
// before refresh() runs, because it touches them whatever the phase. Until the client has been
// read, phase() is loading and the sheet shows the spinner.
AskAIView::AskAIView(SelvoModel& shownModel, PreviewFeed& feed, QWidget* parent)
    : QWidget(parent), model(shownModel) {
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(makeHeader());

    loadingSpinner = new LumivexStyle::Spinner(LumivexStyle::Spinner::Size::small, this);
    column->addWidget(loadingSpinner, 0, Qt::AlignHCenter);
    resultsList = new AskAIResults(feed, this);
    column->addWidget(resultsList);
    column->addWidget(makeSetup());
    column->addWidget(makeConsent());
    requestForm = new AskAIForm(this);
    connect(requestForm, &AskAIForm::changed, this, &AskAIView::refresh);
    column->addWidget(requestForm);
    column->addWidget(makeErrorRow());
    column->addWidget(makeProgressRow());
    column->addLayout(makeButtons());

    connect(&model, &SelvoModel::changed, this, &AskAIView::refresh);
    loadClient();
    refresh();
}

AskAIView* AskAIView::fill(QDialog& dialog, SelvoModel& model, PreviewFeed& feed) {
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // refresh() shows and hides panes of different heights; this constraint makes the dialog take
    // its layout's size hint each time and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new AskAIView(model, feed, &dialog);
    layout->addWidget(view);
    dialog.setWindowTitle(QStringLiteral("Ask an AI"));
    // Done and the pick button close through reject() too, so the dialog's result code doesn't
    // tell whether photos were chosen.
    connect(view, &AskAIView::dismiss, &dialog, &QDialog::reject);
    return view;
}

QWidget* AskAIView::makeHeader() {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(SheetParts::symbol("sparkles", 28, LumivexStyle::Brand::accent()), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(LumivexStyle::textLabel(QStringLiteral("Ask an AI"), TextStyle::title2, TextColour::primary,
                                              QFont::Bold));
    subtitleText = LumivexStyle::textLabel({}, TextStyle::body, TextColour::secondary);
    titles->addWidget(subtitleText);
    row->addLayout(titles, 1);
    return SheetParts::pane(row);
}

QWidget* AskAIView::makeSetup() {
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(LumivexStyle::wrappingLabel(
        QStringLiteral("Connect your own Claude, ChatGPT or Grok account to ask for judgement calls: the best photos "
                       "for an album, a set that tells the story, the strongest portraits."),
        TextStyle::body));
    column->addWidget(LumivexStyle::wrappingLabel(
        QStringLiteral("You'll need an API key from the AI company; they bill your account for what you use. Selvo "
                       "adds no charge."),
        TextStyle::callout, TextColour::secondary));
    setUp = SheetParts::button(QStringLiteral("Set Up in Settings…"));
    connect(setUp, &QPushButton::clicked, this, [this] {
        if (model.services().showSettings) model.services().showSettings();
    });
    column->addWidget(setUp, 0, Qt::AlignLeft);
    setup = SheetParts::pane(column);
    return setup;
}

QWidget* AskAIView::makeConsent() {
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    consentTitle = LumivexStyle::textLabel({}, TextStyle::headline);
    column->addWidget(consentTitle);
    consentText = LumivexStyle::wrappingLabel({}, TextStyle::body);
    column->addWidget(consentText);
    consentCallout = LumivexStyle::wrappingLabel({}, TextStyle::callout, TextColour::secondary);
    column->addWidget(consentCallout);
    privacy = new LinkButton;
    LumivexStyle::styleText(privacy, TextStyle::body);
    column->addWidget(privacy, 0, Qt::AlignLeft);
    consent = SheetParts::pane(column);
    return consent;
}

QWidget* AskAIView::makeErrorRow() {
    errorLine = SheetParts::notice("exclamationmark.triangle.fill", NamedColours::orange(), errorLabel);
    return errorLine;
}

QWidget* AskAIView::makeProgressRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new LumivexStyle::Spinner(LumivexStyle::Spinner::Size::small), 0, Qt::AlignVCenter);
    statusLabel = LumivexStyle::textLabel({}, TextStyle::callout, TextColour::secondary);
    row->addWidget(statusLabel, 1, Qt::AlignVCenter);
    progressLine = SheetParts::pane(row);
    return progressLine;
}

QLayout* AskAIView::makeButtons() {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    cancel = SheetParts::button(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &AskAIView::dismiss);
    allow = SheetParts::prominent(QStringLiteral("Allow"));
    // Consent is stored for this provider first, so the next send() goes straight to run().
    // askingConsent must be cleared before run(), as phase() tests it ahead of running: left set,
    // the consent pane would stay up during the run.
    connect(allow, &QPushButton::clicked, this, [this] {
        if (!configured) return;
        AISettings::setConsent(*model.services().defaults, true, configured->provider);
        askingConsent = false;
        run();
    });
    sendPreviews = SheetParts::prominent({});
    connect(sendPreviews, &QPushButton::clicked, this, &AskAIView::send);
    showOnly = SheetParts::button(QStringLiteral("Show Only These"));
    connect(showOnly, &QPushButton::clicked, this, [this] {
        model.setFilter(SelvoModel::Filter::ai);
        emit dismiss();
    });
    pickThese = SheetParts::prominent({});
    connect(pickThese, &QPushButton::clicked, this, [this] {
        model.pickUnflagged(resultIDs());
        emit dismiss();
    });
    done = SheetParts::button(QStringLiteral("Done"));
    connect(done, &QPushButton::clicked, this, &AskAIView::dismiss);
    for (QPushButton* each : {cancel, allow, sendPreviews, showOnly, pickThese, done}) row->addWidget(each);
    return row;
}

// The background function captures only the settings and the transport, not the view. The second
// function takes its result and touches widgets, so it has to run on the GUI thread. loadingClient
// stays set in between and stops event() from starting another load.
void AskAIView::loadClient() {
    loadingClient = true;
    clientLoad = BackgroundTask::run(
        *model.services().tasks, TaskRunner::Priority::userInitiated,
        [defaults = model.services().defaults, transport = model.services().aiTransport](const Ticket&) {
            return AISettings::client(*defaults, transport);
        },
        [this](std::optional<SelvoKit::AIClient> client) {
            // The value of first is taken before loaded is set, so the focus moves only after the
            // opening load. A reload on window activation must not pull it out of the field the
            // user is typing in.
            configured = std::move(client);
            const bool first = !loaded;
            loaded = true;
            loadingClient = false;
            refresh();
            // While the keyring was asked only "Cancel" could take the focus.
            if (first) (configured ? static_cast<QWidget*>(requestForm->presetPicker()) : setUp)->setFocus();
        });
}

// Back from the Settings window, the service or its key may have changed.
bool AskAIView::event(QEvent* event) {
    // Activations during the opening load or a reload are ignored, so loads don't pile up. The
    // event still goes on to QWidget.
    if (event->type() == QEvent::WindowActivate && loaded && !loadingClient) loadClient();
    return QWidget::event(event);
}

// The order of the tests is the rule. Picks win over everything, so a reload that finds no key
// doesn't take the results away. A missing client comes before consent and running, so the set-up
// hint replaces either. loaded stays true during a reload, which keeps the spinner from coming
// back.
AskAIView::Phase AskAIView::phase() const {
    if (!chosen.empty()) return Phase::results;
    if (!loaded) return Phase::loading;
    if (!configured) return Phase::notSetUp;
    if (askingConsent) return Phase::askingConsent;
    return running ? Phase::running : Phase::composing;
}

// Both photos() and photoCount() go through here, so the number on the send button and the photos
// in the request follow the same rule. Rejects are dropped in both branches: with 12 photos shown,
// 2 of them rejects, the form is told 12 visible and 10 to send.
void AskAIView::forEachPhoto(const std::function<void(const SelvoKit::Shot&)>& each) const {
    const auto offer = [&](const SelvoKit::Shot& shot) {
        if (model.rating(shot.id).flag != Rating::Flag::reject) each(shot);
    };
    if (requestForm->onlyShown()) {
        for (std::size_t i = 0; i < model.visibleCount(); ++i) offer(model.visibleShot(i));
    } else {
        for (const auto& shot : model.shots()) offer(shot);
    }
}

Shots AskAIView::photos() const {
    Shots sent;
    forEachPhoto([&sent](const SelvoKit::Shot& shot) { sent.push_back(shot); });
    return sent;
}

std::size_t AskAIView::photoCount() const {
    std::size_t count = 0;
    forEachPhoto([&count](const SelvoKit::Shot&) { ++count; });
    return count;
}

std::string AskAIView::request() const { return requestForm->request(); }

// A request of blanks alone doesn't count, so the button stays off until the user's own words hold
// something. The test of running blocks a second run, as the form stays visible during the first.
bool AskAIView::canSend(std::size_t sending) const {
    return !running && sending > 0 && !trimmedBlanks(QString::fromStdString(request())).isEmpty();
}

// Consent is looked up by provider, so switching to another service asks again. Asking only
// changes the phase and returns; the Allow button then carries on to run().
void AskAIView::send() {
    const bool asksConsent = SelvoEdition::of(this).kind == SelvoEdition::Kind::appStore;
    if (asksConsent && configured && !AISettings::consented(*model.services().defaults, configured->provider)) {
        askingConsent = true;
        refresh();
        return;
    }
    run();
}

// The state is set before askAI(), so a callback arriving during the call wouldn't have its result
// overwritten. photos() builds its list at this moment, and later changes to ratings or the filter
// don't alter it. Clearing the old failure hides the error row during the new run.
void AskAIView::run() {
    if (!configured) return;
    running = true;
    failure.reset();
    status = "Preparing previews…";
    runWatch = Ticket();
    model.askAI({*configured, photos(), request(), requestForm->count()},
                {runWatch.ticket(),
                 [this](const std::string& text) {
                     status = text;
                     refresh();
                 },
                 [this](const AskAIOutcome& outcome) { finish(outcome); }});
    refresh();
}

// running is cleared on both paths, or phase() would stay at running after an error. After a
// failure the form keeps its entries and can be sent again; with picks, phase() turns to results.
void AskAIView::finish(const AskAIOutcome& outcome) {
    running = false;
    if (outcome.error) {
        failure = outcome.error;
    } else {
        chosen = outcome.picks;
        resultsList->setPicks(chosen, model.shots());
    }
    refresh();
}

ShotIDs AskAIView::resultIDs() const {
    ShotIDs ids;
    for (const auto& pick : chosen) ids.insert(pick.shotID);
    return ids;
}

// Sets the widgets from the present state alone, so it can be called at any time and repeatedly.
// It runs on each change the model signals, so it counts the photos without copying them.
void AskAIView::refresh() {
    const Phase now = phase();
    const bool hasResults = now == Phase::results;
    const bool composing = now == Phase::composing || now == Phase::running;
    const std::string_view company = configured ? AIProviders::company(configured->provider) : std::string_view();

    if (configured) {
        subtitleText->setText(QString::fromUtf8(AIProviders::name(configured->provider)) + QStringLiteral(", ") +
                              QString::fromStdString(configured->model));
    } else {
        subtitleText->setText(loaded ? QStringLiteral("No AI service set up yet") : QString());
    }
    loadingSpinner->setVisible(now == Phase::loading);
    resultsList->setVisible(hasResults);
    setup->setVisible(now == Phase::notSetUp);
    consent->setVisible(now == Phase::askingConsent);
    if (configured) {
        consentTitle->setText(AskAITexts::consentHeading(company));
        consentText->setText(AskAITexts::consentBody(company));
        consentCallout->setText(AskAITexts::consentNote(company));
        privacy->setText(AskAITexts::privacyPolicy(company));
        privacy->setAddress(QUrl(QString::fromUtf8(AIProviders::privacyPage(configured->provider))));
        privacy->updateGeometry();
    }
    requestForm->setVisible(composing);
    const std::size_t sending = photoCount();
    requestForm->setNumbers(int(model.visibleCount()), int(sending), company);

    // Tied to failure and not to the phase, so the message stays while the user edits the form,
    // until run() clears it.
    errorLine->setVisible(failure.has_value());
    errorLabel->setText(QString::fromStdString(failure.value_or("")));
    progressLine->setVisible(running);
    statusLabel->setText(QString::fromStdString(status));

    cancel->setVisible(!hasResults);
    allow->setVisible(now == Phase::askingConsent);
    sendPreviews->setVisible(composing);
    sendPreviews->setText(AskAITexts::send(int(sending)));
    // Below, Allow becomes the default button in the consent step and the send button otherwise,
    // so Enter follows the phase.
    sendPreviews->setEnabled(canSend(sending));
    (now == Phase::askingConsent ? allow : sendPreviews)->setDefault(true);
    showOnly->setVisible(hasResults);
    pickThese->setVisible(hasResults);
    pickThese->setText(AskAITexts::pickThese(model.count(resultIDs())));
    done->setVisible(hasResults);
}

} // namespace SelvoApp
