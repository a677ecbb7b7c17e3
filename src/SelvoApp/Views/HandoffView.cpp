/*
 * Builds the sheet's widgets once and redraws them from the model, the stored options and the
 * sheet's own fields. A user action stores an option, a folder or a message, or starts the run,
 * and refresh() then works out visibility, texts and enabled states anew. refresh() also runs on
 * the changed signals of the model and of its HandoffRun, while progressed moves the bar alone.
 * The run is held by the model, not by the sheet, so closing the sheet doesn't destroy it.
 */
#include "SelvoApp/Views/HandoffView.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/CopyDestination.h"
#include "SelvoApp/Edition.h"
#include "SelvoApp/FolderPicker.h"
#include "SelvoApp/HandoffPlan.h"
#include "SelvoApp/HandoffRun.h"
#include "SelvoApp/LightroomPlugin.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/HandoffOptionsPane.h"
#include "SelvoApp/Views/HandoffTexts.h"
#include "SelvoApp/Views/NamedColours.h"
#include "SelvoApp/Views/SheetParts.h"

#include "SelvoKit/HandoffCanWrite.h"
#include "SelvoKit/HandoffFailure.h"
#include "SelvoKit/HandoffPaths.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace SelvoApp {
namespace {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;
namespace Handoff = SelvoKit::Handoff;

// The bar counts in whole numbers, so progress is drawn in thousandths: a fraction of 0.4567 sets
// it to 456.
constexpr int progressSteps = 1000;

} // namespace

// The model is held by reference and must outlive the view, as the destructor still calls it. The
// widget pointers are filled in here and in the make functions, so refresh(), which needs them,
// may run only at the end.
HandoffView::HandoffView(SelvoModel& shownModel, QWidget* parent) : QWidget(parent), model(shownModel) {
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(makeHeader());
    optionsBody = new HandoffOptionsPane(this);
    connect(optionsBody, &HandoffOptionsPane::edited, this, &HandoffView::store);
    connect(optionsBody, &HandoffOptionsPane::chooseDestination, this, &HandoffView::chooseDestination);
    connect(optionsBody, &HandoffOptionsPane::chooseSidecarFolder, this, &HandoffView::chooseSidecarFolder);
    connect(optionsBody, &HandoffOptionsPane::savePlugin, this, &HandoffView::savePlugin);
    column->addWidget(optionsBody);
    column->addWidget(makeReport());
    column->addWidget(makeReadOnlyWarning());
    column->addWidget(makeFailureRow());
    progress = new QProgressBar(this);
    progress->setRange(0, progressSteps);
    progress->setTextVisible(false);
    column->addWidget(progress);
    column->addLayout(makeButtons());

    HandoffRun& run = model.handoff();
    // Pairs with sheetClosed() in the destructor. It comes before the connections, and the
    // refresh() at the end picks up whatever it changed.
    run.sheetShown();
    connect(&run, &HandoffRun::changed, this, &HandoffView::refresh);
    connect(&run, &HandoffRun::progressed, this, &HandoffView::showProgress);
    connect(&model, &SelvoModel::changed, this, &HandoffView::refresh);
    refresh();
}

HandoffView::~HandoffView() { model.handoff().sheetClosed(); }

// The view becomes a child of the dialog, which deletes it; the returned pointer gives access, not
// ownership.
HandoffView* HandoffView::fill(QDialog& dialog, SelvoModel& model) {
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // Holds the dialog at its layout's size hint, so it grows and shrinks as refresh() shows and
    // hides rows, and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new HandoffView(model, &dialog);
    layout->addWidget(view);
    dialog.setWindowTitle(QStringLiteral("Hand Off"));
    connect(view, &HandoffView::dismiss, &dialog, &QDialog::reject);
    return view;
}

QWidget* HandoffView::makeHeader() {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(SheetParts::symbol("arrow.up.forward.app", 30, LumivexStyle::Brand::accent()), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(LumivexStyle::textLabel(QStringLiteral("Hand off to your editor"), TextStyle::title2,
                                              TextColour::primary, QFont::Bold));
    // Starts empty; refresh() writes the counts into it.
    countsText = LumivexStyle::textLabel({}, TextStyle::body, TextColour::secondary);
    titles->addWidget(countsText);
    row->addLayout(titles, 1);
    return SheetParts::pane(row);
}

// The Done row goes in first and stays at index 0. showReport() relies on that when it clears the
// column from index 1 on.
QWidget* HandoffView::makeReport() {
    reportColumn = new QVBoxLayout;
    reportColumn->setSpacing(6);
    auto* done = new QHBoxLayout;
    done->setSpacing(6);
    done->addWidget(SheetParts::symbol("checkmark.circle.fill", 16, NamedColours::green()), 0, Qt::AlignVCenter);
    auto* title = LumivexStyle::textLabel(QStringLiteral("Done"), TextStyle::headline);
    LumivexStyle::setTextColour(title, NamedColours::green());
    done->addWidget(title, 1);
    reportColumn->addLayout(done);
    reportBody = SheetParts::pane(reportColumn);
    return reportBody;
}

// notice() hands back its label through the last argument. This text never changes, so the label
// isn't kept, unlike failureLabel, which refresh() rewrites.
QWidget* HandoffView::makeReadOnlyWarning() {
    QLabel* text = nullptr;
    readOnlyRow = SheetParts::notice("lock.fill", NamedColours::orange(), text);
    text->setText(QStringLiteral("This card can't be written to. Choose a folder for the sidecars, or copy your picks "
                                 "first."));
    return readOnlyRow;
}

QWidget* HandoffView::makeFailureRow() {
    failureLine = SheetParts::notice("exclamationmark.triangle.fill", NamedColours::orange(), failureLabel);
    return failureLine;
}

QLayout* HandoffView::makeButtons() {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    putBack = SheetParts::button(QStringLiteral("Put Rejects Back"));
    connect(putBack, &QPushButton::clicked, this, &HandoffView::undoMove);
    row->addWidget(putBack);
    row->addStretch(1);
    // Escape closes the sheet through its dialog, also while a run is working: the run goes on without it.
    cancel = SheetParts::button(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &HandoffView::dismiss);
    row->addWidget(cancel);
    handOff = SheetParts::prominent(QStringLiteral("Hand Off"));
    // Return presses the default button unless another push button has the focus.
    handOff->setDefault(true);
    connect(handOff, &QPushButton::clicked, this, &HandoffView::run);
    row->addWidget(handOff);
    return row;
}

// Show events also come when a minimised window is restored. The flag lets appear() run just once,
// so it can't replace a destination chosen since with the remembered one.
void HandoffView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared) return;
    appeared = true;
    appear();
}

// A card that reports itself read-only is seen at once, in every edition; the store edition also finds the
// destination chosen in an earlier sheet.
void HandoffView::appear() {
    const auto& folder = model.folder();
    // Without an open folder the flag keeps its default, false.
    if (folder) readOnlyFolder = !Handoff::canWrite(*folder, false);
    if (SelvoEdition::of(this).kind == SelvoEdition::Kind::appStore) {
        auto remembered = CopyDestination::remembered(model.services());
        // A remembered destination inside the present folder is passed over silently;
        // chooseDestination() refuses the same case with a message.
        if (remembered && !(folder && Handoff::isInside(*remembered, *folder))) destinationFolder = std::move(remembered);
    }
    refresh();
}

// Read from the user defaults at each call, so the view holds no copy that could go stale and a
// write through store() counts at once.
HandoffOptions HandoffView::options() const { return HandoffOptions::stored(*model.services().defaults); }

// Compares with the stored values and writes only the keys that differ: switching just the copy
// step on writes copyKey and leaves the other five alone. Each option needs its own keep() line,
// or a change made in the pane is lost at the next refresh().
void HandoffView::store(const HandoffOptions& changed) {
    UserDefaults& defaults = *model.services().defaults;
    const HandoffOptions before = options();
    const auto keep = [&defaults](std::string_view key, auto was, auto now) {
        if (was != now) defaults.set(key, now);
    };
    keep(HandoffOptions::sidecarsKey, before.sidecars, changed.sidecars);
    keep(HandoffOptions::copyKey, before.copy, changed.copy);
    keep(HandoffOptions::copyWhatKey, before.copyWhat, changed.copyWhat);
    keep(HandoffOptions::removeLocationKey, before.removeLocation, changed.removeLocation);
    keep(HandoffOptions::moveRejectsKey, before.moveRejects, changed.moveRejects);
    keep(HandoffOptions::lightroomFlagsKey, before.lightroomFlags, changed.lightroomFlags);
    refresh();
}

int HandoffView::rawShots() const {
    int count = 0;
    for (const auto& shot : model.shots()) count += shot.raw().has_value();
    return count;
}

// With sidecars on and copying off in a read-only folder, this stays true until a sidecar folder
// is chosen or copying is switched on.
bool HandoffView::needsSidecarFolder() const {
    const auto chosen = options();
    return readOnlyFolder && (chosen.sidecars || chosen.lightroomFlags) && !chosen.copy && !sidecarTarget;
}

// The flags file alone is something to do: a run writes it whenever the option is on.
bool HandoffView::nothingToDo() const {
    const auto chosen = options();
    // Moving rejects counts only in a writable folder. If it is the one option on and the folder
    // is read-only, there is nothing to do.
    return !chosen.sidecars && !chosen.lightroomFlags && !chosen.copy && (!chosen.moveRejects || readOnlyFolder);
}

// Sets the Hand Off button's state and is asked again by run(). One unmet need blocks the whole
// run: copying without a destination does so even when the sidecar step could go ahead.
bool HandoffView::canHandOff() const {
    const auto chosen = options();
    return model.folder() && !model.handoff().working() && !nothingToDo() && !(chosen.copy && !destinationFolder) &&
           !needsSidecarFolder();
}

// Cancelling the chooser changes nothing, not even an earlier refusal message. A folder inside the
// shoot is refused with a message, and the destination chosen before stays in force.
void HandoffView::chooseDestination() {
    const FolderChooser::Request request{
        .title = QStringLiteral("Copy Photos"),
        .message = QStringLiteral("Choose where to copy the photos. Nothing is overwritten."),
        .prompt = QStringLiteral("Copy Here"),
        .startFolder = FolderPicker::startFolder(model),
    };
    const auto chosen = model.services().folderChooser->chooseFolder(request);
    if (!chosen) return;
    if (model.folder() && Handoff::isInside(*chosen, *model.folder())) {
        destinationRefused = QString::fromUtf8(Handoff::Failure::destinationInsideShoot().what());
        refresh();
        return;
    }
    destinationRefused.reset();
    destinationFolder = chosen;
    if (SelvoEdition::of(this).kind == SelvoEdition::Kind::appStore)
        CopyDestination::remember(*chosen, model.services());
    refresh();
}

void HandoffView::chooseSidecarFolder() {
    const FolderChooser::Request request{
        .title = QStringLiteral("Sidecar Folder"),
        .message = QStringLiteral("Choose a folder for the sidecar files. Selvo mirrors the card's folders inside it."),
        .prompt = QStringLiteral("Choose"),
        .startFolder = FolderPicker::startFolder(model),
    };
    // Cancelling keeps the sidecar folder chosen before.
    if (const auto chosen = model.services().folderChooser->chooseFolder(request)) {
        sidecarTarget = chosen;
        refresh();
    }
}

// Leaves its result in pluginOutcome, which the options pane displays: no plug-in, saved, or the
// error's text. Cancelling keeps the previous message.
void HandoffView::savePlugin() {
    const auto& plugin = model.services().lightroomPlugin;
    if (!plugin) {
        pluginOutcome = QStringLiteral("The plug-in isn't in this copy of Selvo.");
        refresh();
        return;
    }
    const FolderChooser::SaveRequest request{
        .title = QStringLiteral("Save Lightroom Classic Plug-in"),
        .message = QStringLiteral("Save the plug-in, then in Lightroom Classic choose File ▸ Plug-in Manager, click "
                                  "Add and choose it."),
        .prompt = QStringLiteral("Save"),
        .proposedName = QString::fromUtf8(LightroomPlugin::name.data(), qsizetype(LightroomPlugin::name.size())),
        .startFolder = QDir::homePath().toStdString(),
    };
    const auto target = model.services().folderChooser->chooseSaveLocation(request);
    if (!target) return;
    // Errors derived from std::exception end here as a message and don't travel on into Qt's event
    // loop.
    try {
        LightroomPlugin::save(*plugin, *target);
        pluginOutcome = QStringLiteral("Saved. In Lightroom Classic: File ▸ Plug-in Manager ▸ Add.");
    } catch (const std::exception& error) {
        pluginOutcome = QStringLiteral("Couldn't save: ") + QString::fromUtf8(error.what());
    }
    refresh();
}

void HandoffView::run() {
    // Asked again because this method is public and can be called without the button.
    if (!canHandOff()) return;
    const auto started = model.handoff().start({options(), destinationFolder, sidecarTarget, readOnlyFolder});
    // With sidecars on, copying off and no sidecar folder, the new flag makes needsSidecarFolder()
    // true, so the refresh() below shows the warning and disables Hand Off.
    if (started == HandoffRun::Start::readOnly) {
        // Nothing was written: the sheet now asks for a folder for the sidecars, and nothing can be moved.
        readOnlyFolder = true;
        // This goes into the user defaults, so the option is off in later sheets too until it is
        // switched on again.
        model.services().defaults->set(HandoffOptions::moveRejectsKey, false);
    }
    refresh();
}

// There is no refresh() here: the view redraws when the run emits changed.
void HandoffView::undoMove() { model.handoff().putBack(); }

// Reads the kept lines, not the labels, so it gives what showReport() last drew.
QStringList HandoffView::reportLines() const {
    QStringList lines;
    for (const auto& line : shownLines) lines << QString::fromStdString(line);
    return lines;
}

// Called on each refresh(), so unchanged lines return early and their labels stay. Otherwise
// everything below the Done row is removed and built again.
void HandoffView::showReport(const std::vector<std::string>& lines) {
    if (lines == shownLines) return;
    // takeAt() passes the item to the caller and leaves its widget alive, so both are deleted by
    // hand. The next line then moves up to index 1, which is why the index stays fixed.
    while (reportColumn->count() > 1) {
        QLayoutItem* item = reportColumn->takeAt(1);
        delete item->widget();
        delete item;
    }
    for (const auto& line : lines)
        reportColumn->addWidget(LumivexStyle::wrappingLabel(QString::fromStdString(line), TextStyle::body));
    shownLines = lines;
}

void HandoffView::showProgress() { progress->setValue(int(model.handoff().progress() * progressSteps)); }

void HandoffView::showOptions(const HandoffOptions& chosen) {
    const auto counts = model.counts();
    int selected = 0;
    // Counts the shots whose rating the copy choice takes, so the number follows a change of
    // copyWhat or of a rating.
    for (const auto& shot : model.shots()) selected += copyTakes(model.rating(shot.id), chosen.copyWhat);
    optionsBody->display({
        .options = chosen,
        .readOnly = readOnlyFolder,
        .destination = destinationFolder,
        .sidecarFolder = sidecarTarget,
        .pluginMessage = pluginOutcome,
        .destinationProblem = destinationRefused,
        .rawShots = rawShots(),
        .picks = counts.picks,
        .selected = selected,
        .rejects = counts.rejects,
    });
}

// Derives each state from scratch, so it can be called at any time after construction and as often
// as needed. A non-empty report switches the sheet over: the options, the read-only warning and
// Hand Off go, the report appears and Cancel reads Close.
void HandoffView::refresh() {
    const HandoffRun& run = model.handoff();
    const auto chosen = options();
    const auto counts = model.counts();
    const bool reported = !run.report().empty();
    countsText->setText(HandoffTexts::header(counts.picks, counts.rejects, counts.rated, counts.total));

    optionsBody->setVisible(!reported);
    // Once the report shows, the options are not shown again in this sheet.
    if (!reported) showOptions(chosen);
    reportBody->setVisible(reported);
    showReport(run.report());

    readOnlyRow->setVisible(readOnlyFolder && !reported);
    // Doesn't depend on the report, so a failure can show beside it or beside the options.
    failureLine->setVisible(run.failure().has_value());
    failureLabel->setText(QString::fromStdString(run.failure().value_or("")));
    progress->setVisible(run.working());
    showProgress();

    // Needs moves to undo and a run at rest, so putting back can't be started from here while a
    // run is working.
    putBack->setVisible(!run.lastMoves().empty() && !run.working());
    cancel->setText(reported ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    handOff->setVisible(!reported);
    handOff->setEnabled(canHandOff());
}

} // namespace SelvoApp
