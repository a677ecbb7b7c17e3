/*
 * Builds the browsing screen once and from then on keeps it in step with the model. Toolbar
 * buttons, menus and sheets write only to the model; its changed signal leads back to refresh(),
 * which copies the model's state into the widgets. The photo area is a stack of three pages, and
 * refresh() chooses between the empty state, the single photo and the grid. Key presses take their
 * own way in: an event filter on the application catches them and hands them to BrowserKeys
 * together with the grid's last reported column count.
 */
#include "SelvoApp/Views/BrowserView.h"

#include "LumivexStyle/BarMaterial.h"
#include "LumivexStyle/Brand.h"
#include "LumivexStyle/ClampedLabel.h"
#include "LumivexStyle/Divider.h"
#include "LumivexStyle/ProminentButton.h"
#include "LumivexStyle/SegmentedPicker.h"
#include "LumivexStyle/Spinner.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"
#include "LumivexStyle/ToolbarRow.h"
#include "SelvoApp/FolderPicker.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/AskAIView.h"
#include "SelvoApp/Views/BrowserKeys.h"
#include "SelvoApp/Views/GridView.h"
#include "SelvoApp/Views/HandoffView.h"
#include "SelvoApp/Views/InspectorView.h"
#include "SelvoApp/Views/LoupeView.h"
#include "SelvoApp/Views/Sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace SelvoApp {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;
using Placement = LumivexStyle::ToolbarRow::Placement;

namespace {

// The short form for the toolbar button: 3 gives "3★ and up", and 0 stands for no limit.
QString starsTitle(int minimum) {
    if (minimum == 0) return QStringLiteral("Any rating");
    return QStringLiteral("%1★ and up").arg(minimum);
}

// The menu's form spells the number out in stars, so 3 gives "★★★ and up".
QString starsEntry(int n) {
    if (n == 0) return QStringLiteral("Any rating");
    return QString(n, QChar(0x2605)) + QStringLiteral(" and up");
}

// The button is made without a parent, so the caller has to add it to a bar that takes it in. It
// never takes the focus, so a click on it leaves the keyboard where it was.
QToolButton* toolButton(const QString& title, const char* symbol, const QString& help) {
    auto* button = new QToolButton;
    button->setText(title);
    button->setIcon(LumivexStyle::Symbols::icon(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(help);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The order matters: the make functions and the views fill the member pointers that refresh()
// writes to without checking them, so refresh() may run only after all of them exist.
BrowserView::BrowserView(SelvoModel& shownModel, PreviewFeed& previewFeed, QWidget* parent)
    : QWidget(parent), model(shownModel), feed(previewFeed) {
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolbar());
    column->addWidget(new LumivexStyle::Divider);

    auto* main = new QHBoxLayout;
    main->setSpacing(0);
    photoArea = new QStackedWidget(this);
    photoArea->setFocusPolicy(Qt::NoFocus);
    photoArea->addWidget(makeEmptyState());
    loupeView = new LoupeView(model, feed, photoArea);
    photoArea->addWidget(loupeView);
    gridView = new GridView(model, feed, photoArea);
    photoArea->addWidget(gridView);
    // eventFilter() passes this count on with each key press; until the grid reports one, the
    // initial value of 5 stands.
    connect(gridView, &GridView::columnsChanged, this, [this](int count) { columns = count; });
    main->addWidget(photoArea, 1);
    main->addWidget(new LumivexStyle::Divider(Qt::Vertical));
    inspectorView = new InspectorView(model, this);
    main->addWidget(inspectorView);
    column->addLayout(main, 1);
    column->addWidget(new LumivexStyle::Divider);
    column->addWidget(makeStatusBar());

    // Whether a sheet is open is a flag in the model, not a state kept here. Each sheet gets one
    // function to read its flag, one to write it and one to fill its dialog; a button or menu
    // entry only sets the flag, and the changed signals connected below bring the news to
    // follow().
    handoffSheetHost = new Sheet(
        this, [this] { return model.showHandoff(); }, [this](bool on) { model.setShowHandoff(on); },
        [this](QDialog& dialog) { HandoffView::fill(dialog, model); });
    askAISheetHost = new Sheet(
        this, [this] { return model.showAskAI(); }, [this](bool on) { model.setShowAskAI(on); },
        [this](QDialog& dialog) { AskAIView::fill(dialog, model, feed); });
    connect(&model, &SelvoModel::showHandoffChanged, handoffSheetHost, &Sheet::follow);
    connect(&model, &SelvoModel::showAskAIChanged, askAISheetHost, &Sheet::follow);
    connect(&model, &SelvoModel::changed, this, &BrowserView::refresh);
    // On the application the filter sees the events of every object, not just of this view's
    // children, which is why keysApply() has to sort out those that belong to this window.
    qApp->installEventFilter(this);
    // The view is not visible yet, so this pass leaves the window title alone; showEvent() sets
    // it.
    refresh();
}

// Creates the bar's widgets and keeps pointers to those that refresh() updates later. The filter
// picker gets its segments only there, because they depend on the model.
QWidget* BrowserView::makeToolbar() {
    auto* bar = new LumivexStyle::ToolbarRow(this);

    folders = toolButton(QStringLiteral("Folders"), "chevron.left", QStringLiteral("Close this folder and open another"));
    connect(folders, &QToolButton::clicked, this, [this] { model.close(); });
    bar->add(Placement::leading, folders);

    filterSegments = new LumivexStyle::SegmentedPicker(QStringLiteral("Show"));
    filterSegments->setToolTip(QStringLiteral("Which photos to show"));
    // A segment's value is the enum value cast to int, both here and in refresh(), so casting back
    // gives the same filter.
    connect(filterSegments, &LumivexStyle::SegmentedPicker::chosen, this,
            [this](int value) { model.setFilter(SelvoModel::Filter(value)); });
    bar->add(Placement::centre, filterSegments);

    checksMenuButton = toolButton(QStringLiteral("Checks"), "wand.and.stars",
                                  QStringLiteral("Sharpness, closed eyes and the best frame of each burst, checked on "
                                                 "this computer"));
    checks = new QMenu(checksMenuButton);
    checksMenuButton->setMenu(checks);
    checksMenuButton->setPopupMode(QToolButton::InstantPopup);
    connect(checks, &QMenu::aboutToShow, this, &BrowserView::refreshChecksMenu);
    // Filled once now as well, so that checksMenu() offers its entries even before the menu has
    // been opened.
    refreshChecksMenu();
    bar->add(Placement::trailing, checksMenuButton);

    starsMenuButton = toolButton(starsTitle(0), "star", QStringLiteral("Only show photos with at least this many stars"));
    stars = new QMenu(starsMenuButton);
    // Each entry captures its own n by value; a reference would dangle once the loop has ended.
    // The first entry, 0, lifts the limit.
    for (int n = 0; n <= 5; ++n) {
        QAction* entry = stars->addAction(starsEntry(n));
        connect(entry, &QAction::triggered, this, [this, n] { model.setMinimumStars(n); });
    }
    starsMenuButton->setMenu(stars);
    starsMenuButton->setPopupMode(QToolButton::InstantPopup);
    bar->add(Placement::trailing, starsMenuButton);

    viewSegments = new LumivexStyle::SegmentedPicker(QStringLiteral("View"));
    viewSegments->setToolTip(QStringLiteral("Grid or single photo (Return)"));
    // These two segments stay the same, unlike the filter's, so refresh() only moves the mark
    // between them.
    viewSegments->setSegments({{QStringLiteral("Grid"), LumivexStyle::Symbols::icon("square.grid.3x3"),
                                int(SelvoModel::Mode::grid)},
                               {QStringLiteral("Single photo"), LumivexStyle::Symbols::icon("photo"),
                                int(SelvoModel::Mode::loupe)}});
    connect(viewSegments, &LumivexStyle::SegmentedPicker::chosen, this,
            [this](int value) { model.setMode(SelvoModel::Mode(value)); });
    bar->add(Placement::trailing, viewSegments);

    auto* handoffButton = new LumivexStyle::ProminentButton(QStringLiteral("Hand Off…"));
    handoffButton->setToolTip(
        QStringLiteral("Write ratings for Lightroom and Capture One, copy your picks, move rejects aside"));
    handoffButton->setFocusPolicy(Qt::NoFocus);
    connect(handoffButton, &QPushButton::clicked, this, [this] { model.setShowHandoff(true); });
    handoff = handoffButton;
    bar->add(Placement::trailing, handoff);
    return bar;
}

// One page serves two cases, a folder still being searched and a folder without photos; refresh()
// switches spinner, text and button. The equal stretches above and below keep the group in the
// middle. The page has no parent until the stack takes it over.
QWidget* BrowserView::makeEmptyState() {
    empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(10);
    column->addStretch(1);
    emptySpinner = new LumivexStyle::Spinner(LumivexStyle::Spinner::Size::regular, empty);
    column->addWidget(emptySpinner, 0, Qt::AlignHCenter);
    emptyText = new QLabel(empty);
    LumivexStyle::styleText(emptyText, TextStyle::body, TextColour::secondary);
    column->addWidget(emptyText, 0, Qt::AlignHCenter);
    auto* another = new QPushButton(QStringLiteral("Open Another Folder…"), empty);
    another->setFocusPolicy(Qt::NoFocus);
    connect(another, &QPushButton::clicked, this, [this] { FolderPicker::open(model); });
    emptyButton = another;
    column->addWidget(another, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

QWidget* BrowserView::makeStatusBar() {
    auto* bar = new LumivexStyle::BarMaterial(this);
    bar->setFixedHeight(24);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    statusSpinner = new LumivexStyle::Spinner(LumivexStyle::Spinner::Size::mini, bar);
    row->addWidget(statusSpinner, 0, Qt::AlignVCenter);
    statusText = new LumivexStyle::ClampedLabel(1, bar);
    statusText->setObjectName("status");
    LumivexStyle::styleText(statusText, TextStyle::caption, TextColour::secondary);
    // The status text takes all spare width, which keeps the burst label at the right edge.
    row->addWidget(statusText, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    burstText = new QLabel(bar);
    burstText->setObjectName("burst");
    LumivexStyle::styleText(burstText, TextStyle::caption);
    row->addWidget(burstText, 0, Qt::AlignVCenter);
    return bar;
}

// Rebuilds the menu from nothing, since the counts are part of the entries' titles. clear()
// deletes the old actions and their connections with them, so no command stays connected twice.
void BrowserView::refreshChecksMenu() {
    checks->clear();
    QAction* heading = checks->addAction(QStringLiteral("Changes only photos you haven't picked or rejected · Ctrl+Z undoes"));
    // Disabled, so it serves as a line of text that can't be chosen.
    heading->setEnabled(false);
    // Adds one command with its count in the title, such as "Reject Soft Photos (3)". At 0 the
    // entry stays in its place but is greyed out. The command receives no ids: the count only
    // tells how things stood when the menu was built.
    const auto entry = [this](const QString& format, const ShotIDs& ids, std::function<void()> command) {
        const auto count = model.count(ids);
        QAction* action = checks->addAction(format.arg(count));
        action->setEnabled(count > 0);
        connect(action, &QAction::triggered, this, std::move(command));
    };
    entry(QStringLiteral("Reject Soft Photos (%1)"), model.soft(), [this] { model.rejectSoft(); });
    entry(QStringLiteral("Reject Photos with Closed Eyes (%1)"), model.eyesClosedIDs(), [this] { model.rejectEyesClosed(); });
    entry(QStringLiteral("Pick the Best of Each Burst (%1)"), model.bestOfBurst(), [this] { model.pickBestOfBursts(); });
    entry(QStringLiteral("Reject the Rest of Each Burst (%1)"), model.restOfBursts(), [this] { model.rejectRestOfBursts(); });
    checks->addSeparator();
    QAction* ask = checks->addAction(QStringLiteral("Ask an AI…"));
    ask->setToolTip(QStringLiteral("Ask Claude, ChatGPT or Grok, with your own key, to choose photos"));
    connect(ask, &QAction::triggered, this, [this] { model.setShowAskAI(true); });
    checks->setToolTipsVisible(true);
    checks->addSeparator();
    QAction* badges = checks->addAction(QStringLiteral("Show Check Badges"));
    badges->setCheckable(true);
    // Set before the connection is made, or building the menu would itself raise toggled and write
    // to the model.
    badges->setChecked(model.showChecks());
    connect(badges, &QAction::toggled, this, [this](bool on) { model.setShowChecks(on); });
}

// The folder's last path component, so /photos/wedding gives "wedding"; without a folder it is the
// application's name.
QString BrowserView::windowTitleText() const {
    if (!model.folder()) return QStringLiteral("Lumivex Selvo");
    return QString::fromStdString(model.folder()->filename().string());
}

// Compares the photos that pass the filters with all those in the folder, as in "12 of 340
// photos".
QString BrowserView::subtitle() const {
    return QStringLiteral("%1 of %2 photos").arg(model.visibleCount()).arg(model.shots().size());
}

// Brings every changing widget up to date in one pass, whatever it was that changed. It should
// only read the model: a setter called from here could raise changed and enter this method again.
void BrowserView::refresh() {
    std::vector<LumivexStyle::SegmentedPicker::Segment> filters;
    for (const auto filter : SelvoModel::allFilters) {
        // The AI filter is offered only while there are AI picks, so the list is built anew each
        // time.
        if (filter == SelvoModel::Filter::ai && model.aiPicks().empty()) continue;
        // The length is passed along, so the conversion doesn't depend on a terminating zero.
        filters.push_back({QString::fromUtf8(toRaw(filter).data(), qsizetype(toRaw(filter).size())), {}, int(filter)});
    }
    filterSegments->setSegments(std::move(filters));
    // The AI filter can still be the current one after its picks are gone. Its segment is missing
    // then, so no segment is marked.
    const bool aiHidden = model.filter() == SelvoModel::Filter::ai && model.aiPicks().empty();
    filterSegments->setCurrent(aiHidden ? std::nullopt : std::optional<int>(int(model.filter())));

    checksMenuButton->setText(model.checking() ? QStringLiteral("Checking…") : QStringLiteral("Checks"));
    const int minimum = model.minimumStars();
    starsMenuButton->setText(starsTitle(minimum));
    // A filled star shows that a limit is on, even at a glance without reading the number.
    starsMenuButton->setIcon(LumivexStyle::Symbols::icon(minimum == 0 ? "star" : "star.fill"));
    viewSegments->setCurrent(int(model.mode()));
    handoff->setEnabled(!model.shots().empty());

    // Looks at all shots of the folder, not at the visible ones: when a filter hides everything,
    // the grid or the single photo stays and the empty page doesn't appear.
    const bool noShots = model.shots().empty();
    emptySpinner->setVisible(model.loading());
    emptyText->setText(model.loading() ? QStringLiteral("Looking for photos…")
                                       : QStringLiteral("No photos found in this folder."));
    emptyButton->setVisible(!model.loading());
    // Having no shots outweighs the mode. The casts are needed because the two view pointers have
    // no common type of their own in a conditional expression.
    photoArea->setCurrentWidget(noShots                                  ? empty
                                : model.mode() == SelvoModel::Mode::loupe ? static_cast<QWidget*>(loupeView)
                                                                          : static_cast<QWidget*>(gridView));

    // Once the first shots are there the empty page and its spinner are out of sight, so the
    // status bar shows on its own that loading goes on.
    statusSpinner->setVisible(model.loading());
    statusText->setText(QString::fromStdString(model.stepStatus()));
    const auto& selection = model.selection();
    // Without a selection this is the end iterator, so the one test below covers both no selection
    // and a photo outside any burst.
    const auto burst = selection ? model.bursts().find(*selection) : model.bursts().end();
    if (burst != model.bursts().end()) {
        burstText->setText(QStringLiteral("Burst %1").arg(burst->second));
        LumivexStyle::setTextColour(burstText, LumivexStyle::Brand::accent());
    } else {
        burstText->clear();
    }
    // A hidden browser must not overwrite the title of what is shown in its place. The result
    // reads like "wedding — 12 of 340 photos".
    if (isVisible() && window()) window()->setWindowTitle(windowTitleText() + QStringLiteral(" — ") + subtitle());
}

// The view already counts as visible here, so this refresh() also sets the window title that
// earlier passes skipped.
void BrowserView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    refresh();
}

// The browser owns the keyboard of its window while no dialog or popup is open: keys reach it also when the focus
// is on nothing (a focused view was removed) or elsewhere in the window.
bool BrowserView::keysApply(QObject* receiver) const {
    if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    // Qt delivers key events to the QWindow too, which is no QWidget; the cast then gives null and
    // that delivery passes untouched. Comparing the windows leaves out other top-level windows.
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && widget->window() == window();
}

bool BrowserView::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested first because every event of the application comes through here, and
    // nearly all of them end at this line.
    if (event->type() != QEvent::KeyPress || !keysApply(watched)) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A held key counts once, at its first press. Its repeats are swallowed, including those of
    // keys the browser doesn't use, so they don't reach the menus either.
    if (key->isAutoRepeat()) return true;
    return BrowserKeys::handle(model, BrowserKeys::KeyPress::from(*key), columns);
}

} // namespace SelvoApp
