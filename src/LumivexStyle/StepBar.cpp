/*
 * Shows numbered circles, titles and connecting lines above a status row, with the child widgets
 * built once in the constructor for a fixed list of steps. setState stores new values and calls
 * refresh, which pushes them into the children; the constructor ends with the same call. Circles
 * and connectors paint from public fields that refresh writes before it asks for a repaint. A
 * step's look depends on how its index compares with the current one.
 */
#include "LumivexStyle/StepBar.h"

#include "LumivexStyle/Brand.h"
#include "LumivexStyle/ClampedLabel.h"
#include "LumivexStyle/Spinner.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace LumivexStyle {
namespace {

// Paints one step as a disc, a ring and a number or check mark. Writing state does not repaint, so
// update() must follow.
class StepCircle final : public QWidget {
public:
    StepCircle(int index, QWidget* parent) : QWidget(parent), index(index) { setFixedSize(22, 22); }

    StepBar::StepState state = StepBar::StepState::pending;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Brand::accent();
        const QColor secondary = textColour(TextColour::secondary);
        // These defaults serve a pending step; the two tests below override them for done and
        // current.
        QColor disc = Qt::transparent;
        QColor ring = withOpacity(secondary, 0.4);
        if (state == StepBar::StepState::done) disc = ring = accent;
        if (state == StepBar::StepState::current) {
            disc = withOpacity(accent, 0.15);
            ring = accent;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(0, 0, 22, 22));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 1.5));
        // The pen straddles its path, so an inset of half its width puts the outer edge on the
        // disc's edge: 0.75 + 20.5 + 0.75 = 22.
        painter.drawEllipse(QRectF(0.75, 0.75, 20.5, 20.5));
        if (state == StepBar::StepState::done) {
            Symbols::paint(painter, rect(), "checkmark", Qt::white, 14);
            return;
        }
        painter.setPen(state == StepBar::StepState::current ? accent : secondary);
        painter.setFont(systemFont(11, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(index + 1));
    }

private:
    int index;
};

class Connector final : public QWidget {
public:
    explicit Connector(QWidget* parent) : QWidget(parent) {
        // The extra 16 covers the 8 pixels that paintEvent leaves blank at each end, so the
        // visible line is 16 to 56 pixels long.
        setMinimumWidth(16 + 16);
        setMaximumWidth(56 + 16);
        setFixedHeight(2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool lit = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(8, 0, -8, 0),
                         lit ? Brand::accent() : withOpacity(textColour(TextColour::secondary), 0.25));
    }
};

// A fixed accent mark that takes the spinner's place while nothing is busy.
class Dot final : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::accent());
        painter.drawEllipse(QRectF(0, 0, 6, 6));
    }
};

} // namespace

StepBar::StepBar(QStringList stepTitles, int currentStep, const QString& statusText, bool isBusy, QWidget* parent)
    : QWidget(parent), steps(std::move(stepTitles)), current(currentStep), status(statusText), busy(isBusy) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(8);

    auto* stepRow = new QHBoxLayout;
    stepRow->setSpacing(0);
    // Reads the member, because the parameter has been moved from.
    for (int i = 0; i < steps.size(); ++i) {
        auto* group = new QHBoxLayout;
        group->setSpacing(7);
        auto* circle = new StepCircle(i, this);
        circle->setObjectName(QStringLiteral("step%1").arg(i));
        auto* title = new QLabel(steps[i], this);
        title->setTextFormat(Qt::PlainText);
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        group->addWidget(circle, 0, Qt::AlignVCenter);
        group->addWidget(title, 0, Qt::AlignVCenter);
        stepRow->addLayout(group);
        // These vectors only point at the widgets; the bar owns them as their parent.
        circles.push_back(circle);
        titles.push_back(title);
        // Connector i joins steps i and i + 1, so three steps get two connectors.
        if (i + 1 < steps.size()) {
            auto* connector = new Connector(this);
            connector->setObjectName(QStringLiteral("connector%1").arg(i));
            stepRow->addWidget(connector, 1, Qt::AlignVCenter);
            connectors.push_back(connector);
        }
    }
    // Absorbs spare width, which keeps the steps to the left once the connectors have reached
    // their maximum.
    stepRow->addStretch(1);
    column->addLayout(stepRow);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(7);
    spinner = new Spinner(Spinner::Size::mini, this);
    dot = new Dot(this);
    statusLabel = new ClampedLabel(2, this);
    spinner->setObjectName("spinner");
    dot->setObjectName("dot");
    statusLabel->setObjectName("status");
    styleText(statusLabel, TextStyle::callout, TextColour::secondary);
    statusRow->addWidget(spinner, 0, Qt::AlignVCenter);
    statusRow->addWidget(dot, 0, Qt::AlignVCenter);
    statusRow->addWidget(statusLabel, 1, Qt::AlignVCenter);
    column->addLayout(statusRow);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Has to come last, as it uses the circles, titles, connectors and status widgets created
    // above.
    refresh();
}

void StepBar::setState(int currentStep, const QString& statusText, bool isBusy) {
    current = currentStep;
    status = statusText;
    busy = isBusy;
    refresh();
}

// A current index equal to the number of steps makes them all done, and a negative one leaves them
// all pending.
StepBar::StepState StepBar::stateOf(int index, int current) {
    if (index < current) return StepState::done;
    if (index == current) return StepState::current;
    return StepState::pending;
}

QString StepBar::accessibilityLabel(const QStringList& steps, int current, const QString& status) {
    const int count = int(steps.size());
    // Past the end, the last step is still named: with three steps and current = 3 the label says
    // "Step 3 of 3" and gives the third title. With no steps the index is negative and the title
    // stays empty.
    const int named = qMin(current, count - 1);
    // Title and status go into one arg call, which replaces both in a single pass, so a "%4"
    // inside a title stays as text.
    return QStringLiteral("Step %1 of %2: %3. %4")
        .arg(qMin(current + 1, count))
        .arg(count)
        .arg(named >= 0 ? steps[named] : QString(), status);
}

void StepBar::refresh() {
    for (int i = 0; i < int(circles.size()); ++i) {
        const StepState state = stateOf(i, current);
        // The header knows the circles just as QWidget; the cast holds because the constructor
        // puts nothing but StepCircle objects in this vector.
        static_cast<StepCircle*>(circles[size_t(i)])->state = state;
        circles[size_t(i)]->update();
        const TextColour colour = state == StepState::current ? TextColour::primary
                                  : state == StepState::done  ? TextColour::secondary
                                                              : TextColour::tertiary;
        styleText(titles[size_t(i)], TextStyle::callout, colour,
                  state == StepState::current ? QFont::DemiBold : QFont::Normal);
    }
    for (int i = 0; i < int(connectors.size()); ++i) {
        // A line lights up once the step on its left is done: with current = 1, connector 0 is lit
        // and connector 1 is not.
        static_cast<Connector*>(connectors[size_t(i)])->lit = stateOf(i, current) == StepState::done;
        connectors[size_t(i)]->update();
    }
    // One of the two is shown at a time, and hiding the spinner also stops its timer.
    spinner->setVisible(busy);
    dot->setVisible(!busy);
    statusLabel->setText(status);
    setAccessibleName(accessibilityLabel(steps, current, status));
}

} // namespace LumivexStyle
