#include "SelvoApp/Views/InspectorView.h"

#include "LumivexStyle/Divider.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/RatingChanges.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/NamedColours.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace SelvoApp {

using LumivexStyle::TextColour;
using LumivexStyle::TextStyle;
using LumivexStyle::textLabel;
using Flag = SelvoKit::Rating::Flag;
using Label = SelvoKit::Rating::Label;

namespace {

QLabel* wrapping(QLabel* label) {
    label->setWordWrap(true);
    return label;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QGridLayout* table(int columnSpacing, int rowSpacing) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    grid->setColumnStretch(1, 1);
    return grid;
}

void row(QGridLayout* grid, const QString& title, QLabel* value) {
    const int at = grid->rowCount();
    grid->addWidget(textLabel(title, TextStyle::caption, TextColour::secondary), at, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, at, 1, Qt::AlignLeft | Qt::AlignTop);
}

QLabel* selectable(const QString& value) {
    QLabel* label = textLabel(value, TextStyle::caption);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFocusPolicy(Qt::NoFocus);
    label->setWordWrap(true);
    return label;
}

QLabel* coloured(QLabel* label, const QColor& colour) {
    LumivexStyle::setTextColour(label, colour);
    return label;
}

// A colour-label button: a filled circle with a ring when it is the current label.
class LabelButton final : public QToolButton {
public:
    LabelButton(Label label, bool current, QWidget* parent) : QToolButton(parent), label(label), current(current) {
        setFixedSize(18, 18);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(NamedColours::of(label));
        painter.drawEllipse(QRectF(0, 0, 18, 18));
        if (!current) return;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(LumivexStyle::withOpacity(LumivexStyle::textColour(TextColour::primary), 0.9), 2));
        painter.drawEllipse(QRectF(1, 1, 16, 16));
    }

private:
    Label label;
    bool current;
};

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

InspectorView::InspectorView(SelvoModel& shownModel, QWidget* parent) : QScrollArea(parent), model(shownModel) {
    setFixedWidth(columnWidth);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(&model, &SelvoModel::changed, this, &InspectorView::rebuild);
    rebuild();
}

QString InspectorView::takenText(std::chrono::system_clock::time_point date) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1String("ss"))) timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ") +
           locale.toString(local.time(), timeFormat);
}

QString InspectorView::facesText(std::int64_t faces, std::int64_t eyesClosed) {
    if (faces == 0) return QStringLiteral("None found");
    if (eyesClosed == 0) return QStringLiteral("%1 · eyes open").arg(faces);
    return QStringLiteral("%1 · eyes closed on %2").arg(faces).arg(eyesClosed);
}

void InspectorView::rebuild() {
    auto* content = new QWidget;
    content->setFocusPolicy(Qt::NoFocus);
    auto* items = column(content, 18);
    items->setContentsMargins(16, 16, 16, 16);
    if (const auto shot = model.selectedShot()) {
        items->addWidget(details(*shot));
        items->addWidget(new LumivexStyle::Divider);
        items->addWidget(controls(*shot));
        items->addWidget(new LumivexStyle::Divider);
        items->addWidget(checks(*shot));
    } else {
        items->addWidget(textLabel(QStringLiteral("No photo selected"), TextStyle::body, TextColour::secondary));
    }
    items->addWidget(new LumivexStyle::Divider);
    items->addWidget(keys());
    items->addStretch(1);
    const int scrolled = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    setWidget(content);
    verticalScrollBar()->setValue(scrolled);
}

QWidget* InspectorView::details(const SelvoKit::Shot& shot) {
    auto* box = new QWidget;
    auto* layout = column(box, 8);
    layout->addWidget(wrapping(textLabel(QString::fromStdString(shot.name()), TextStyle::headline)));
    auto* grid = table(10, 5);
    row(grid, QStringLiteral("Files"), selectable(QString::fromStdString(shot.kinds())));
    if (shot.captureDate) row(grid, QStringLiteral("Taken"), selectable(takenText(*shot.captureDate)));
    if (shot.camera) row(grid, QStringLiteral("Camera"), selectable(QString::fromStdString(*shot.camera)));
    if (shot.lens) row(grid, QStringLiteral("Lens"), selectable(QString::fromStdString(*shot.lens)));
    if (shot.exposure) row(grid, QStringLiteral("Exposure"), selectable(QString::fromStdString(*shot.exposure)));
    if (shot.width >= 1)
        row(grid, QStringLiteral("Size"), selectable(QStringLiteral("%1 × %2").arg(shot.width).arg(shot.height)));
    const auto burst = model.bursts().find(shot.id);
    if (burst != model.bursts().end()) {
        int frames = 0;
        for (const auto& [id, number] : model.bursts()) frames += number == burst->second ? 1 : 0;
        row(grid, QStringLiteral("Burst"), selectable(QStringLiteral("%1 · %2 frames").arg(burst->second).arg(frames)));
    }
    layout->addLayout(grid);
    return box;
}

QWidget* InspectorView::controls(const SelvoKit::Shot& shot) {
    auto* box = new QWidget;
    auto* layout = column(box, 12);
    const SelvoKit::Rating rating = model.rating(shot.id);
    const std::string id = shot.id;

    auto* stars = new QHBoxLayout;
    stars->setSpacing(2);
    for (int n = 1; n <= 5; ++n) {
        auto* star = new QToolButton;
        star->setObjectName(QStringLiteral("star%1").arg(n));
        star->setAutoRaise(true);
        star->setFocusPolicy(Qt::NoFocus);
        const bool lit = n <= rating.stars;
        star->setIcon(LumivexStyle::Symbols::icon(lit ? "star.fill" : "star",
                                                  lit ? NamedColours::yellow()
                                                      : LumivexStyle::textColour(TextColour::secondary)));
        star->setIconSize(QSize(18, 18));
        star->setToolTip(QStringLiteral("%1 star%2 (%1)").arg(n).arg(n == 1 ? "" : "s"));
        connect(star, &QToolButton::clicked, this, [this, id, n] {
            model.setSelection(id);
            model.update(RatingChanges::toggleStars(n), false);
        });
        stars->addWidget(star);
    }
    stars->addStretch(1);
    layout->addLayout(stars);

    auto* flags = new QHBoxLayout;
    flags->setSpacing(8);
    const auto flagButton = [&](const QString& title, const char* on, const char* off, bool active, const QColor& tint,
                                const QString& help, RatingChange change) {
        auto* button = new QPushButton(title);
        button->setObjectName(title);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(LumivexStyle::Symbols::icon(active ? on : off, active ? std::optional(tint) : std::nullopt));
        if (active) LumivexStyle::setTextColour(button, tint);
        button->setToolTip(help);
        connect(button, &QPushButton::clicked, this, [this, change] { model.update(change, false); });
        flags->addWidget(button);
    };
    flagButton(QStringLiteral("Pick"), "flag.fill", "flag", rating.flag == Flag::pick, NamedColours::green(),
               QStringLiteral("Pick (P)"), RatingChanges::togglePick());
    flagButton(QStringLiteral("Reject"), "xmark.circle.fill", "xmark.circle", rating.flag == Flag::reject,
               NamedColours::red(), QStringLiteral("Reject (X)"), RatingChanges::toggleReject());
    flags->addStretch(1);
    layout->addLayout(flags);

    auto* labels = new QHBoxLayout;
    labels->setSpacing(8);
    for (const Label label : SelvoKit::Rating::allLabels) {
        if (label == Label::none) continue;
        auto* button = new LabelButton(label, rating.label == label, nullptr);
        button->setObjectName(labelName(label));
        button->setToolTip(labelName(label));
        connect(button, &QToolButton::clicked, this, [this, label] { model.setLabel(label); });
        labels->addWidget(button);
    }
    labels->addStretch(1);
    layout->addLayout(labels);

    auto* advance = new QCheckBox(QStringLiteral("Move to the next photo after rating"));
    advance->setObjectName("autoAdvance");
    advance->setFocusPolicy(Qt::NoFocus);
    advance->setFont(LumivexStyle::textFont(TextStyle::caption));
    advance->setChecked(model.autoAdvance());
    connect(advance, &QCheckBox::toggled, this, [this](bool on) { model.setAutoAdvance(on); });
    layout->addWidget(advance);
    return box;
}

QWidget* InspectorView::checks(const SelvoKit::Shot& shot) {
    auto* box = new QWidget;
    auto* layout = column(box, 6);
    auto* header = new QHBoxLayout;
    header->addWidget(textLabel(QStringLiteral("Checks"), TextStyle::caption, TextColour::secondary, QFont::DemiBold));
    header->addStretch(1);
    header->addWidget(textLabel(QStringLiteral("on this computer"), TextStyle::caption2, TextColour::tertiary));
    layout->addLayout(header);

    const auto result = model.assessments().find(shot.id);
    if (result == model.assessments().end()) {
        layout->addWidget(textLabel(model.checking() ? QStringLiteral("Checking…") : QStringLiteral("Not checked"),
                               TextStyle::caption, TextColour::secondary));
        return box;
    }
    auto* grid = table(10, 4);
    const bool soft = model.soft().contains(shot.id);
    row(grid, QStringLiteral("Focus"),
        soft ? coloured(wrapping(textLabel(QStringLiteral("Soft: much less sharp than the rest of the shoot"), TextStyle::caption)),
                        NamedColours::orange())
             : wrapping(textLabel(QStringLiteral("Sharp"), TextStyle::caption)));
    const auto& assessment = result->second;
    QLabel* faces = textLabel(facesText(assessment.faces, assessment.eyesClosed), TextStyle::caption);
    row(grid, QStringLiteral("Faces"), assessment.eyesClosed >= 1 ? coloured(faces, NamedColours::orange()) : faces);
    const auto pick = model.aiPicks().find(shot.id);
    if (pick != model.aiPicks().end()) {
        const QString reason = QString::fromStdString(pick->second);
        row(grid, QStringLiteral("AI"),
            wrapping(textLabel(reason.isEmpty() ? QStringLiteral("Chosen") : QStringLiteral("Chosen: ") + reason,
                          TextStyle::caption)));
    }
    if (model.bursts().contains(shot.id)) {
        row(grid, QStringLiteral("Burst"),
            textLabel(model.bestOfBurst().contains(shot.id) ? QStringLiteral("Best of this burst")
                                                       : QStringLiteral("Another frame is better"),
                 TextStyle::caption));
    }
    layout->addLayout(grid);
    return box;
}

QWidget* InspectorView::keys() {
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
        auto* keyLabel = new QLabel(QString::fromUtf8(key));
        keyLabel->setFont(LumivexStyle::monospaced(TextStyle::caption));
        grid->addWidget(keyLabel, at, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(wrapping(textLabel(QString::fromUtf8(action), TextStyle::caption, TextColour::secondary)), at, 1);
    }
    layout->addLayout(grid);
    return box;
}

} // namespace SelvoApp
