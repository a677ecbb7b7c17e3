/*
 * Shows the selected shot in a scrolling column: its details, controls for its rating, the results
 * of the checks, and a list of keys that stays when nothing is selected. The constructor builds
 * the widgets once; after that refresh(), run on each change the model reports, fills, tints,
 * shows or hides them. The click handlers only call the model and leave the look of stars, flags
 * and labels to refresh(). shotID and shownRating remember what is on display, the latter so that
 * an unchanged rating isn't drawn again.
 */
#include "SelvoApp/Views/InspectorView.h"

#include "LumivexStyle/Divider.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/RatingChanges.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/LabelButton.h"
#include "SelvoApp/Views/NamedColours.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace SelvoApp {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;
using LumivexStyle::textLabel;
using Flag = SelvoKit::Rating::Flag;
using Label = SelvoKit::Rating::Label;

namespace {

// Returns the label it was given, so it can be used inside the expression that makes the label.
QLabel* wrapping(QLabel* label) {
    label->setWordWrap(true);
    return label;
}

// Passing the owner installs the layout on it, so the owner must not have a layout yet.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Made without a parent: the caller has to hand the grid to a layout or a widget. Column 1 takes
// the spare width, so the titles in column 0 stay narrow and the values get the rest.
QGridLayout* table(int columnSpacing, int rowSpacing) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    grid->setColumnStretch(1, 1);
    return grid;
}

// Rows are filled again at each model change, so a colour already in place is left alone to spare
// the label a needless palette update.
void setColour(QWidget* widget, const QColor& colour) {
    if (widget->palette().color(QPalette::WindowText) != colour) LumivexStyle::setTextColour(widget, colour);
}

QColor primary() { return LumivexStyle::textColour(TextColour::primary); }

// There is no default case, so a compiler that checks switches can point out a label added later.
// none has no name, and the loop that makes the buttons skips it.
QString labelName(Label label) {
    switch (label) {
    case Label::red: return QStringLiteral("Red");
    case Label::yellow: return QStringLiteral("Yellow");
    case Label::green: return QStringLiteral("Green");
    case Label::blue: return QStringLiteral("Blue");
    case Label::purple: return QStringLiteral("Purple");
    case Label::none: break;
    }
    return {};
}

} // namespace

// Shows the title and the value together, as an earlier shot may have hidden them. A label without
// a parent would open as a window of its own, so rows are filled only once they sit in the column.
void InspectorView::Row::show(const QString& text, const QColor& colour) {
    value->setText(text);
    setColour(value, colour);
    title->show();
    value->show();
}

// The grid gives hidden labels no room, so the rows below close up.
void InspectorView::Row::hide() {
    title->hide();
    value->hide();
}

InspectorView::InspectorView(SelvoModel& shownModel, QWidget* parent) : QScrollArea(parent), model(shownModel) {
    setFixedWidth(columnWidth);
    setFrameShape(QFrame::NoFrame);
    // Clicking the area or its background leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Has no parent yet; setWidget() below makes the scroll area its owner.
    auto* content = new QWidget;
    content->setFocusPolicy(Qt::NoFocus);
    auto* items = column(content, 18);
    items->setContentsMargins(16, 16, 16, 16);
    noSelection = textLabel(QStringLiteral("No photo selected"), TextStyle::body, TextColour::secondary);
    items->addWidget(noSelection);
    // The casts give the list a single element type. These five parts, two dividers among them,
    // are shown only with a selection; the divider and the key list added after the loop aren't in
    // selectedParts and stay visible.
    for (QWidget* part : {makeDetails(), static_cast<QWidget*>(new LumivexStyle::Divider), makeControls(),
                          static_cast<QWidget*>(new LumivexStyle::Divider), makeChecks()}) {
        items->addWidget(part);
        selectedParts.push_back(part);
    }
    items->addWidget(new LumivexStyle::Divider);
    items->addWidget(makeKeys());
    items->addStretch(1);
    setWidget(content);

    connect(&model, &SelvoModel::changed, this, &InspectorView::refresh);
    // Fills the widgets for a shot that is already selected, without waiting for the first changed
    // signal.
    refresh();
}

// The date has a fixed pattern with the month name in the system's language, while the time
// follows the system's short format with seconds added: HH:mm becomes HH:mm:ss, so 14:05 reads
// 14:05:09. A format that already has ss is left as it is.
QString InspectorView::takenText(std::chrono::system_clock::time_point date) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1String("ss"))) timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ") +
           locale.toString(local.time(), timeFormat);
}

// Lets the text wrap between values but not at a space inside one. In "1/250 s · f/2.8" the space
// before the s becomes a no-break space, while those around the dot stay ordinary.
QString InspectorView::exposureText(const std::string& exposure) {
    const QString separator = QStringLiteral(" · ");
    QStringList pieces = QString::fromStdString(exposure).split(separator);
    for (QString& piece : pieces) piece.replace(QLatin1Char(' '), QChar(0x00A0));
    return pieces.join(separator);
}

// Having no faces is tested first, so the eye count is then ignored. 3 faces with 1 closed give "3
// · eyes closed on 1".
QString InspectorView::facesText(std::int64_t faces, std::int64_t eyesClosed) {
    if (faces == 0) return QStringLiteral("None found");
    if (eyesClosed == 0) return QStringLiteral("%1 · eyes open").arg(faces);
    return QStringLiteral("%1 · eyes closed on %2").arg(faces).arg(eyesClosed);
}

// Appends below the rows already in the grid. The returned Row only points to the labels; the
// widget that holds the grid owns them.
InspectorView::Row InspectorView::addRow(QGridLayout* grid, const QString& title, bool selectable) {
    const int at = grid->rowCount();
    Row row{textLabel(title, TextStyle::caption, TextColour::secondary),
            wrapping(textLabel(QString(), TextStyle::caption))};
    if (selectable) row.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Has to follow the line above: making a QLabel's text selectable also lets it take focus on a
    // click.
    row.value->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(row.title, at, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(row.value, at, 1); // the whole column, so the text wraps within it
    return row;
}

// The values start empty. showDetails() fills them and hides the rows the shot has no data for.
QWidget* InspectorView::makeDetails() {
    auto* box = new QWidget;
    auto* layout = column(box, 8);
    name = wrapping(textLabel(QString(), TextStyle::headline));
    layout->addWidget(name);
    auto* grid = table(10, 5);
    files = addRow(grid, QStringLiteral("Files"), true);
    taken = addRow(grid, QStringLiteral("Taken"), true);
    camera = addRow(grid, QStringLiteral("Camera"), true);
    lens = addRow(grid, QStringLiteral("Lens"), true);
    exposure = addRow(grid, QStringLiteral("Exposure"), true);
    size = addRow(grid, QStringLiteral("Size"), true);
    burst = addRow(grid, QStringLiteral("Burst"), true);
    layout->addLayout(grid);
    return box;
}

QWidget* InspectorView::makeControls() {
    auto* box = new QWidget;
    auto* layout = column(box, 12);

    auto* starRow = new QHBoxLayout;
    starRow->setSpacing(2);
    for (int n = 1; n <= 5; ++n) {
        auto* star = new QToolButton;
        star->setObjectName(QStringLiteral("star%1").arg(n));
        star->setAutoRaise(true);
        star->setFocusPolicy(Qt::NoFocus);
        star->setIconSize(QSize(18, 18));
        // The first arg() fills both %1 markers and the second the plural ending: n = 3 gives "3
        // stars (3)".
        star->setToolTip(QStringLiteral("%1 star%2 (%1)").arg(n).arg(n == 1 ? "" : "s"));
        connect(star, &QToolButton::clicked, this, [this, n] {
            model.setSelection(shotID);
            model.update(RatingChanges::toggleStars(n), false);
        });
        starRow->addWidget(star);
        // Star n sits at index n - 1, which is where showRating() looks for it.
        stars[size_t(n - 1)] = star;
    }
    starRow->addStretch(1);
    layout->addLayout(starRow);

    auto* flags = new QHBoxLayout;
    flags->setSpacing(8);
    // May capture by reference because it is used only while this method runs. The click handler
    // inside lives as long as the button, so it holds its own copy of the change.
    const auto flagButton = [&](const QString& title, const QString& help, RatingChange change) {
        auto* button = new QPushButton(title);
        button->setObjectName(title);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(help);
        connect(button, &QPushButton::clicked, this, [this, change] { model.update(change, false); });
        flags->addWidget(button);
        return button;
    };
    pick = flagButton(QStringLiteral("Pick"), QStringLiteral("Pick (P)"), RatingChanges::togglePick());
    reject = flagButton(QStringLiteral("Reject"), QStringLiteral("Reject (X)"), RatingChanges::toggleReject());
    flags->addStretch(1);
    layout->addLayout(flags);

    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(8);
    // Fills labels in the order of allLabels without none. showRating() finds the buttons by that
    // order, so both loops must skip the same entry.
    for (const Label label : SelvoKit::Rating::allLabels) {
        if (label == Label::none) continue;
        auto* button = new LabelButton(label);
        button->setObjectName(labelName(label));
        button->setToolTip(labelName(label));
        connect(button, &QToolButton::clicked, this, [this, label] { model.setLabel(label); });
        labelRow->addWidget(button);
        labels.push_back(button);
    }
    labelRow->addStretch(1);
    layout->addLayout(labelRow);

    advance = new QCheckBox(QStringLiteral("Move to the next photo after rating"));
    advance->setObjectName("autoAdvance");
    advance->setFocusPolicy(Qt::NoFocus);
    advance->setFont(LumivexStyle::textFont(TextStyle::caption));
    // Also fires when refresh() sets the box to a different state; the model then just gets its
    // own value back.
    connect(advance, &QCheckBox::toggled, this, [this](bool on) { model.setAutoAdvance(on); });
    layout->addWidget(advance);
    return box;
}

QWidget* InspectorView::makeChecks() {
    auto* box = new QWidget;
    auto* layout = column(box, 6);
    auto* header = new QHBoxLayout;
    header->addWidget(textLabel(QStringLiteral("Checks"), TextStyle::caption, TextColour::secondary, QFont::DemiBold));
    header->addStretch(1);
    header->addWidget(textLabel(QStringLiteral("on this computer"), TextStyle::caption2, TextColour::tertiary));
    layout->addLayout(header);
    checkState = textLabel(QString(), TextStyle::caption, TextColour::secondary);
    layout->addWidget(checkState);
    // The grid has a widget of its own so that showChecks() can hide all its rows at once and show
    // the state line instead.
    checkGrid = new QWidget;
    auto* grid = table(10, 4);
    checkGrid->setLayout(grid);
    focus = addRow(grid, QStringLiteral("Focus"), false);
    faces = addRow(grid, QStringLiteral("Faces"), false);
    ai = addRow(grid, QStringLiteral("AI"), false);
    burstCheck = addRow(grid, QStringLiteral("Burst"), false);
    layout->addWidget(checkGrid);
    return box;
}

// A fixed list for reading: changing a row here changes no key's effect.
QWidget* InspectorView::makeKeys() {
    auto* box = new QWidget;
    auto* layout = column(box, 4);
    layout->addWidget(textLabel(QStringLiteral("Keys"), TextStyle::caption, TextColour::secondary, QFont::DemiBold));
    auto* grid = table(10, 3);
    const std::pair<const char*, const char*> rows[] = {
        {"P / X / U", "Pick / reject / clear"},
        {"1–5, 0", "Stars, none"},
        {"6 7 8 9", "Red, yellow, green, blue"},
        {"← →", "Previous / next"},
        {"Return", "Grid ↔ single photo"},
        {"Space, Z", "Zoom to 100% (or double-click a spot)"},
        {"Drag, pinch", "Move around, zoom in or out"},
    };
    for (const auto& [key, action] : rows) {
        const int at = grid->rowCount();
        // The dash and the arrows are outside ASCII, so the texts have to be read as UTF-8.
        auto* keyLabel = new QLabel(QString::fromUtf8(key));
        keyLabel->setFont(LumivexStyle::monospaced(TextStyle::caption));
        grid->addWidget(keyLabel, at, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(wrapping(textLabel(QString::fromUtf8(action), TextStyle::caption, TextColour::secondary)), at, 1);
    }
    layout->addLayout(grid);
    return box;
}

// With nothing selected it stops after hiding the parts. Their old contents stay but aren't seen,
// and shotID keeps the last shot shown.
void InspectorView::refresh() {
    const auto shot = model.selectedShot();
    noSelection->setVisible(!shot);
    for (QWidget* part : selectedParts) part->setVisible(bool(shot));
    if (!shot) return;
    // Forgetting the rating makes showRating() draw for a new shot even when both shots are rated
    // alike.
    if (shot->id != shotID) shownRating.reset();
    shotID = shot->id;
    showDetails(*shot);
    showRating(model.rating(shot->id));
    advance->setChecked(model.autoAdvance());
    showChecks(*shot);
}

void InspectorView::showDetails(const SelvoKit::Shot& shot) {
    name->setText(QString::fromStdString(shot.name()));
    files.show(QString::fromStdString(shot.kinds()), primary());
    // Hides the row when there is no value, so the text of the shot shown before can't remain.
    const auto showIf = [](Row& row, const std::optional<QString>& text) {
        if (text) row.show(*text, primary());
        else row.hide();
    };
    showIf(taken, shot.captureDate ? std::optional(takenText(*shot.captureDate)) : std::nullopt);
    showIf(camera, shot.camera ? std::optional(QString::fromStdString(*shot.camera)) : std::nullopt);
    showIf(lens, shot.lens ? std::optional(QString::fromStdString(*shot.lens)) : std::nullopt);
    showIf(exposure, shot.exposure ? std::optional(exposureText(*shot.exposure)) : std::nullopt);
    // A width below 1 counts as unknown, which avoids a line such as "0 × 0".
    showIf(size, shot.width >= 1 ? std::optional(QStringLiteral("%1 × %2").arg(shot.width).arg(shot.height))
                                 : std::nullopt);
    std::optional<QString> burstText;
    // bursts() maps shot ids to burst numbers, so the frames are counted by walking the whole map
    // for equal numbers, this shot included: burst 4 with three entries reads "4 · 3 frames".
    if (const auto number = model.bursts().find(shot.id); number != model.bursts().end()) {
        int frames = 0;
        for (const auto& [id, other] : model.bursts()) frames += other == number->second ? 1 : 0;
        burstText = QStringLiteral("%1 · %2 frames").arg(number->second).arg(frames);
    }
    showIf(burst, burstText);
}

void InspectorView::showRating(const SelvoKit::Rating& rating) {
    // A model change that leaves this rating as it was ends here, so the icons aren't made again.
    if (shownRating == rating) return;
    shownRating = rating;
    for (int n = 1; n <= 5; ++n) {
        // A rating of 3 fills stars 1 to 3 and leaves 4 and 5 as outlines; 0 fills none.
        const bool lit = n <= rating.stars;
        stars[size_t(n - 1)]->setIcon(LumivexStyle::Symbols::icon(
            lit ? "star.fill" : "star", lit ? NamedColours::yellow() : LumivexStyle::textColour(TextColour::secondary)));
    }
    // Draws both states in full. An inactive button gets an untinted icon and an empty palette,
    // which undoes the colour of an earlier active state.
    const auto showFlag = [](QPushButton* button, bool active, const char* on, const char* off, const QColor& tint) {
        button->setIcon(LumivexStyle::Symbols::icon(active ? on : off, active ? std::optional(tint) : std::nullopt));
        if (active) LumivexStyle::setTextColour(button, tint);
        else button->setPalette(QPalette()); // the default tint
    };
    showFlag(pick, rating.flag == Flag::pick, "flag.fill", "flag", NamedColours::green());
    showFlag(reject, rating.flag == Flag::reject, "xmark.circle.fill", "xmark.circle", NamedColours::red());
    // Moves on only for labels other than none, so it keeps step with the buttons added in
    // makeControls().
    std::size_t index = 0;
    for (const Label label : SelvoKit::Rating::allLabels) {
        if (label != Label::none) labels[index++]->setCurrent(rating.label == label);
    }
}

// A shot counts as checked once it has an entry in assessments(). Until then only the state line
// shows, and the rows keep their old texts out of sight.
void InspectorView::showChecks(const SelvoKit::Shot& shot) {
    const auto result = model.assessments().find(shot.id);
    const bool checked = result != model.assessments().end();
    checkState->setVisible(!checked);
    checkGrid->setVisible(checked);
    if (!checked) {
        checkState->setText(model.checking() ? QStringLiteral("Checking…") : QStringLiteral("Not checked"));
        return;
    }
    // The wording rests on the soft set alone: a checked shot that isn't in it reads as sharp.
    if (model.soft().contains(shot.id))
        focus.show(QStringLiteral("Soft: much less sharp than the rest of the shoot"), NamedColours::orange());
    else
        focus.show(QStringLiteral("Sharp"), primary());
    const auto& assessment = result->second;
    // A single face with closed eyes is enough to turn the line orange.
    faces.show(facesText(assessment.faces, assessment.eyesClosed),
               assessment.eyesClosed >= 1 ? NamedColours::orange() : primary());
    // The row appears only for shots in aiPicks(). An entry without a reason reads just "Chosen",
    // with no colon left hanging.
    if (const auto pickReason = model.aiPicks().find(shot.id); pickReason != model.aiPicks().end()) {
        const QString reason = QString::fromStdString(pickReason->second);
        ai.show(reason.isEmpty() ? QStringLiteral("Chosen") : QStringLiteral("Chosen: ") + reason, primary());
    } else {
        ai.hide();
    }
    // A shot outside a burst has no other frames to be measured against, so its row is hidden.
    if (model.bursts().contains(shot.id)) {
        burstCheck.show(model.bestOfBurst().contains(shot.id) ? QStringLiteral("Best of this burst")
                                                              : QStringLiteral("Another frame is better"),
                        primary());
    } else {
        burstCheck.hide();
    }
}

} // namespace SelvoApp
