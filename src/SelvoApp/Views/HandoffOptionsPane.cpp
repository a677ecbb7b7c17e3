/*
 * Builds four stacked sections of checkboxes, captions and folder buttons, and keeps no settings
 * of its own beyond a copy of what it last showed. display() fills the widgets from a State and
 * stores its options in `shown`; a user's action copies `shown`, alters one field and emits the
 * result. The handlers listen to `clicked` and `activated`, which Qt sends for user actions but
 * not for setChecked or setCurrentIndex, so display() cannot set off an edit.
 */
#include "SelvoApp/Views/HandoffOptionsPane.h"

#include "LumivexStyle/ClampedLabel.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/Views/HandoffTexts.h"
#include "SelvoApp/Views/NamedColours.h"
#include "SelvoApp/Views/SheetParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace SelvoApp {
namespace {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;

// Left margin of whatever sits beneath a checkbox and belongs to it.
constexpr int indent = 20;

QLabel* caption(const QString& text = {}) {
    return LumivexStyle::wrappingLabel(text, TextStyle::caption, TextColour::secondary);
}

LumivexStyle::ClampedLabel* pathCaption() {
    auto* label = new LumivexStyle::ClampedLabel(1);
    // Cutting in the middle keeps both the start of the path and its last folder readable.
    label->setElideMode(Qt::ElideMiddle);
    LumivexStyle::styleText(label, TextStyle::caption, TextColour::secondary);
    return label;
}

QPushButton* smallButton(const QString& title) {
    QPushButton* button = SheetParts::button(title);
    button->setFont(LumivexStyle::textFont(TextStyle::callout));
    return button;
}

QWidget* column(int spacing, int leading = 0) {
    // The widget has no parent yet; it gets one, and with it an owner, when it is added to a
    // section whose layout belongs to the pane.
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(leading, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// The cast is unchecked and holds only for widgets made by column(). `sidecarChoice`, for one, has
// a horizontal layout and must not be passed here.
QVBoxLayout* columnOf(QWidget* widget) { return static_cast<QVBoxLayout*>(widget->layout()); }

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The order is shared by three places: these values, the rows makeCopy adds to the picker, and the
// numbers choiceIndex returns. A new choice has to take the same position in each.
const QString copyWhatValues[] = {QStringLiteral("picks"), QStringLiteral("rated"), QStringLiteral("all")};

// The picker's row for a stored choice: anything but "picks" and "rated" copies all but the rejects.
int choiceIndex(const std::string& copyWhat) {
    if (copyWhat == "picks") return 0;
    if (copyWhat == "rated") return 1;
    return 2;
}

} // namespace

// The widget pointers have no initial values; the four make functions set them all, so display()
// and the accessors rely on each of them having run here.
HandoffOptionsPane::HandoffOptionsPane(QWidget* parent) : QWidget(parent) {
    auto* sections = new QVBoxLayout(this);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(14);
    sections->addWidget(makeSidecars());
    sections->addWidget(makeLightroom());
    sections->addWidget(makeCopy());
    sections->addWidget(makeMove());
}

void HandoffOptionsPane::change(void (*apply)(HandoffOptions&, bool), bool on) {
    // The change goes out in a copy and `shown` stays as it was until the next display(). With
    // copying shown as on, ticking sidecars emits both as on; a second edit before display() would
    // start from the old `shown` and lack the first.
    HandoffOptions changed = shown;
    apply(changed, on);
    emit edited(changed);
}

QWidget* HandoffOptionsPane::makeSidecars() {
    QWidget* section = column(4);
    sidecars = new QCheckBox(QStringLiteral("Write ratings for Lightroom and Capture One"));
    // change() takes a plain function pointer, so the inner lambda must capture nothing; the new
    // value reaches it as an argument.
    connect(sidecars, &QCheckBox::clicked, this,
            [this](bool on) { change([](HandoffOptions& options, bool value) { options.sidecars = value; }, on); });
    columnOf(section)->addWidget(sidecars);
    QWidget* explained = column(4, indent);
    sidecarsText = caption();
    columnOf(explained)->addWidget(sidecarsText);
    columnOf(section)->addWidget(explained);

    // This row holds two alternatives, a note for when copies are made and a folder choice for
    // when they are not; display() shows one of them at a time.
    sidecarRow = column(4, indent);
    besideCopies = caption(QStringLiteral("They'll go next to the copies."));
    columnOf(sidecarRow)->addWidget(besideCopies);
    sidecarChoice = new QWidget;
    auto* choice = row(8);
    sidecarPath = pathCaption();
    // The stretch gives the path all spare width, while the button keeps its natural size.
    choice->addWidget(sidecarPath, 1);
    sidecarButton = smallButton(QStringLiteral("Write Sidecars to a Folder…"));
    // The click is passed straight on as the pane's own signal; its checked argument is dropped.
    connect(sidecarButton, &QPushButton::clicked, this, &HandoffOptionsPane::chooseSidecarFolder);
    choice->addWidget(sidecarButton);
    sidecarChoice->setLayout(choice);
    columnOf(sidecarRow)->addWidget(sidecarChoice);
    columnOf(section)->addWidget(sidecarRow);
    return section;
}

QWidget* HandoffOptionsPane::makeLightroom() {
    QWidget* section = column(4);
    lightroom = new QCheckBox(QStringLiteral("Mark picks and rejects for Lightroom"));
    connect(lightroom, &QCheckBox::clicked, this, [this](bool on) {
        change([](HandoffOptions& options, bool value) { options.lightroomFlags = value; }, on);
    });
    columnOf(section)->addWidget(lightroom);
    QWidget* explained = column(4, indent);
    columnOf(explained)->addWidget(
        caption(QStringLiteral("Lightroom ignores pick and reject flags in files. Selvo adds them as the keywords "
                               "\"Selvo Pick\" and \"Selvo Reject\", and the Lumivex Selvo plug-in for Lightroom "
                               "Classic can turn them into real flags (beta).")));
    auto* pluginRow = row(8);
    // There is no Lightroom Classic on Linux to install into: the plug-in is saved where the user takes it from.
    plugin = smallButton(QStringLiteral("Save Lightroom Classic Plug-in…"));
    connect(plugin, &QPushButton::clicked, this, &HandoffOptionsPane::savePlugin);
    // Aligned to the top, the button stays level with the first line when the message beside it
    // wraps.
    pluginRow->addWidget(plugin, 0, Qt::AlignTop | Qt::AlignLeft);
    pluginText = caption();
    pluginRow->addWidget(pluginText, 1);
    columnOf(explained)->addLayout(pluginRow);
    columnOf(section)->addWidget(explained);
    return section;
}

QWidget* HandoffOptionsPane::makeCopy() {
    QWidget* section = column(6);
    copy = new QCheckBox(QStringLiteral("Copy photos to a folder"));
    connect(copy, &QCheckBox::clicked, this,
            [this](bool on) { change([](HandoffOptions& options, bool value) { options.copy = value; }, on); });
    columnOf(section)->addWidget(copy);

    copyOptions = column(6, indent);
    auto* whichRow = row(8);
    whichRow->addWidget(new QLabel(QStringLiteral("Which")));
    which = new QComboBox;
    // The first row is left blank because its text depends on the number of picks, which display()
    // supplies.
    which->addItems({QString(), QStringLiteral("Rated 1 star or more"), QStringLiteral("Everything except rejects")});
    which->setMaximumWidth(320);
    // `activated` is also sent when the user picks the row already showing. That is how a stored
    // value the picker does not know, shown as the third row, can be replaced by "all".
    connect(which, &QComboBox::activated, this, [this](int index) {
        HandoffOptions changed = shown;
        changed.copyWhat = copyWhatValues[index].toStdString();
        emit edited(changed);
    });
    whichRow->addWidget(which, 1);
    whichRow->addStretch(0);
    columnOf(copyOptions)->addLayout(whichRow);

    auto* destinationRow = row(8);
    destinationPath = pathCaption();
    destinationRow->addWidget(destinationPath, 1);
    destinationChoice = SheetParts::button(QStringLiteral("Choose…"));
    connect(destinationChoice, &QPushButton::clicked, this, &HandoffOptionsPane::chooseDestination);
    destinationRow->addWidget(destinationChoice);
    columnOf(copyOptions)->addLayout(destinationRow);
    destinationRefused = caption();
    // Replaces the secondary colour that caption() gave the label, so a refusal stands out from
    // the explanations.
    LumivexStyle::setTextColour(destinationRefused, NamedColours::orange());
    columnOf(copyOptions)->addWidget(destinationRefused);

    removeLocation = new QCheckBox(QStringLiteral("Remove location from JPEG and HEIC copies"));
    connect(removeLocation, &QCheckBox::clicked, this, [this](bool on) {
        change([](HandoffOptions& options, bool value) { options.removeLocation = value; }, on);
    });
    columnOf(copyOptions)->addWidget(removeLocation);
    copyText = caption();
    columnOf(copyOptions)->addWidget(copyText);
    columnOf(section)->addWidget(copyOptions);
    return section;
}

QWidget* HandoffOptionsPane::makeMove() {
    QWidget* section = column(4);
    move = new QCheckBox(QStringLiteral("Move rejects into a \"Rejected\" folder"));
    connect(move, &QCheckBox::clicked, this,
            [this](bool on) { change([](HandoffOptions& options, bool value) { options.moveRejects = value; }, on); });
    columnOf(section)->addWidget(move);
    QWidget* explained = column(4, indent);
    moveText = caption();
    columnOf(explained)->addWidget(moveText);
    columnOf(section)->addWidget(explained);
    return section;
}

void HandoffOptionsPane::display(const State& state) {
    // Stored before any widget is touched, so that the next edit starts from the options now on
    // display.
    shown = state.options;
    const auto& options = state.options;
    sidecars->setChecked(options.sidecars);
    sidecarsText->setText(HandoffTexts::sidecarsCaption(state.rawShots));
    // The row appears only for a read-only source with sidecars or Lightroom flags turned on. With
    // copying on as well it shows the note about the copies; with copying off it shows the folder
    // choice.
    sidecarRow->setVisible(state.readOnly && (options.sidecars || options.lightroomFlags));
    besideCopies->setVisible(options.copy);
    sidecarChoice->setVisible(!options.copy);
    sidecarPath->setText(HandoffTexts::folderCaption(state.sidecarFolder));

    lightroom->setChecked(options.lightroomFlags);
    pluginText->setVisible(state.pluginMessage.has_value());
    pluginText->setText(state.pluginMessage.value_or(QString()));

    copy->setChecked(options.copy);
    // Hidden controls are still filled in below, so they are current when the group appears.
    copyOptions->setVisible(options.copy);
    which->setItemText(0, HandoffTexts::picksChoice(state.picks));
    which->setCurrentIndex(choiceIndex(options.copyWhat));
    destinationPath->setText(HandoffTexts::folderCaption(state.destination));
    destinationRefused->setVisible(state.destinationProblem.has_value());
    destinationRefused->setText(state.destinationProblem.value_or(QString()));
    removeLocation->setChecked(options.removeLocation);
    copyText->setText(HandoffTexts::copyCaption(state.selected));

    move->setChecked(options.moveRejects);
    // A read-only source disables the checkbox but leaves its tick as stored; the caption is told
    // of the state too.
    move->setEnabled(!state.readOnly);
    moveText->setText(HandoffTexts::moveCaption(state.rejects, state.readOnly));
}

} // namespace SelvoApp
