/*
 * Asks what should be chosen from the photos: a preset or the user's own words, how many at most,
 * and whether only shown photos count. Edits are announced through changed(), after which the
 * owner reads the answers from the accessors, which take them straight from the widgets. The
 * checkbox and the cost line have no text until setNumbers() supplies the figures.
 */
#include "SelvoApp/Views/AskAIForm.h"

#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/Views/AskAITexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace SelvoApp {
namespace {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;

// The stepper reads "Up to 20 photos"; typing a number sets it.
class CountStepper final : public QSpinBox {
public:
    CountStepper() {
        // The range comes first because a spin box clamps its value to the range in force, which
        // is 0 to 99 at the start.
        setRange(1, AskAIForm::maximumCount);
        setValue(AskAIForm::defaultCount);
        setAccelerated(true);
    }

protected:
    QString textFromValue(int value) const override { return AskAITexts::upTo(value); }

    // Digits are taken from anywhere in the text, so "Up to 35 photos" and a bare "35" both give
    // 35. The wording around the number must hold no digits of its own, as they would be joined to
    // it.
    int valueFromText(const QString& text) const override { return digits(text).toInt(); }

    QValidator::State validate(QString& text, int&) const override {
        bool number = false;
        const int value = digits(text).toInt(&number);
        // No digits at all, or too many for an int, is unfinished rather than invalid, so the user
        // can empty the field and type anew.
        if (!number) return QValidator::Intermediate;
        // A number out of range is unfinished too: typing 0 is not blocked, but it is not accepted
        // as a value.
        return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }

private:
    static QString digits(const QString& text) {
        QString found;
        for (const QChar c : text) {
            if (c.isDigit()) found += c;
        }
        return found;
    }
};

} // namespace

AskAIForm::AskAIForm(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* pickerRow = new QFormLayout;
    pickerRow->setContentsMargins(0, 0, 0, 0);
    presets = new QComboBox(this);
    for (const auto preset : allAskAIPresets) {
        presets->addItem(QString::fromUtf8(toRaw(preset)));
    }
    // Connected after the items are added, since the first addItem moves the current index and
    // would call follow() before custom and presetText exist.
    connect(presets, &QComboBox::currentIndexChanged, this, [this] {
        follow();
        emit changed();
    });
    pickerRow->addRow(QStringLiteral("Ask for"), presets);
    column->addLayout(pickerRow);

    custom = new QPlainTextEdit(this);
    custom->setPlaceholderText(QStringLiteral("e.g. the photos where the couple is laughing"));
    // Tab moves on to the next control instead of putting a tab into the text.
    custom->setTabChangesFocus(true);
    custom->setAccessibleName(QStringLiteral("What should it choose?"));
    connect(custom, &QPlainTextEdit::textChanged, this, [this] {
        fitCustomField();
        emit changed();
    });
    column->addWidget(custom);
    presetText = LumivexStyle::wrappingLabel({}, TextStyle::callout, TextColour::secondary);
    column->addWidget(presetText);

    stepper = new CountStepper;
    stepper->setParent(this);
    connect(stepper, &QSpinBox::valueChanged, this, &AskAIForm::changed);
    column->addWidget(stepper, 0, Qt::AlignLeft);

    toggle = new QCheckBox(this);
    connect(toggle, &QCheckBox::toggled, this, &AskAIForm::changed);
    column->addWidget(toggle);

    cost = LumivexStyle::wrappingLabel({}, TextStyle::caption, TextColour::secondary);
    column->addWidget(cost);
    // The picker's first index was set before the connection, so the matching field has to be
    // chosen once by hand.
    follow();
    fitCustomField();
}

// A picker without a selection reports -1, which is read as the first preset.
AskAIPreset AskAIForm::preset() const { return allAskAIPresets[std::size_t(std::max(0, presets->currentIndex()))]; }

std::string AskAIForm::request() const { return requestText(preset(), custom->toPlainText().toStdString()); }

int AskAIForm::count() const { return stepper->value(); }

bool AskAIForm::onlyShown() const { return toggle->isChecked(); }

void AskAIForm::setNumbers(int visible, int photos, std::string_view company) {
    toggle->setText(AskAITexts::onlyShown(visible));
    cost->setText(AskAITexts::costLine(photos, company));
}

void AskAIForm::follow() {
    const bool own = preset() == AskAIPreset::custom;
    // The field is only hidden, so the user's own words are still there on return from a preset.
    custom->setVisible(own);
    presetText->setVisible(!own);
    presetText->setText(QString::fromStdString(requestText(preset(), {})));
}

// Two lines high, growing with the text to four.
void AskAIForm::fitCustomField() {
    // A plain text document gives its height in lines, not pixels. An empty field counts 1 and
    // becomes 2, three lines stay 3, and seven become 4, beyond which the field scrolls.
    const int lines = std::clamp(int(custom->document()->size().height()), 2, 4);
    // Top and bottom each add the document's margin and the frame. With a margin of 4, a frame of
    // 1 and a line spacing of 16, three lines come to 3 × 16 + 10 = 58 pixels.
    const int margins = int(custom->document()->documentMargin() * 2) + custom->frameWidth() * 2;
    custom->setFixedHeight(lines * custom->fontMetrics().lineSpacing() + margins);
}

} // namespace SelvoApp
