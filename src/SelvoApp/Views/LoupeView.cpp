/*
 * Shows the selected shot above the filmstrip and puts a zoom view over the picture area while the
 * model is zoomed. Double-clicks and zoom-out notices only write to the model; refresh, run on the
 * model's changed signal, then creates, replaces or deletes the zoom view to match. The children
 * of the picture area are in no layout, so place positions them by hand after each refresh and
 * each resize of the area.
 */
#include "SelvoApp/Views/LoupeView.h"

#include "LumivexStyle/Divider.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/Views/Filmstrip.h"
#include "SelvoApp/Views/Placeholder.h"
#include "SelvoApp/Views/PreviewImage.h"
#include "SelvoApp/Views/RatingBadges.h"
#include "SelvoApp/Views/ShotImage.h"
#include "SelvoApp/Views/ZoomOutNotice.h"
#include "SelvoApp/Views/ZoomView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace SelvoApp {
namespace {

class PictureArea final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.88f));
    }
};

class BadgeCapsule final : public QWidget {
public:
    using QWidget::QWidget;
    double opacity = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacity <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.5f));
    }
};

} // namespace

// Fields are initialised in the order of their declaration, and the image, capsule and badges take
// earlier fields as parents, so reordering the declarations would hand them uninitialised
// pointers.
LoupeView::LoupeView(SelvoModel& shownModel, PreviewFeed& previewFeed, QWidget* parent)
    : QWidget(parent), model(shownModel), feed(previewFeed), area(new PictureArea(this)),
      image(new ShotImage(feed, area)), badgeCapsule(new BadgeCapsule(area)), ratingBadges(new RatingBadges(badgeCapsule)),
      strip(new Filmstrip(model, feed, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(area, 1);
    column->addWidget(new LumivexStyle::Divider(Qt::Horizontal, this));
    column->addWidget(strip);
    // The picture lets mouse events through so that double-clicks on it reach the area, which the
    // event filter watches.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setSymbolColour(Placeholder::secondaryOnDark());
    badgeCapsule->setAttribute(Qt::WA_TransparentForMouseEvents);
    ratingBadges->move(10, 6);
    area->installEventFilter(this);
    connect(&model, &SelvoModel::changed, this, &LoupeView::refresh);
    connect(&ZoomOutNotice::centre(), &ZoomOutNotice::posted, this, [this] { model.setZoomed(false); });
    refresh();
}

QSizeF LoupeView::displaySize(const SelvoKit::Shot& shot) {
    return PreviewImage::displaySize(QSizeF(double(shot.width), double(shot.height)), int(shot.orientation));
}

QPointF LoupeView::normalized(QPointF point, QSizeF size, QSizeF display) {
    const QRectF inner(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
    // Without a usable size the centre stands in, which also keeps the divisions below from
    // dividing by zero.
    if (display.width() < 1 || display.height() < 1 || inner.width() <= 0 || inner.height() <= 0) return {0.5, 0.5};
    const QRectF picture = PreviewImage::fitted(display, inner);
    // With the picture's left edge at 14 and a width of 1000, an x of 514 gives 0.5, and an x of
    // 5, out in the margin, is clamped to 0.
    return {std::clamp((point.x() - picture.left()) / picture.width(), 0.0, 1.0),
            std::clamp((point.y() - picture.top()) / picture.height(), 0.0, 1.0)};
}

void LoupeView::refresh() {
    const auto shot = model.selectedShot();
    if (!shot || !model.zoomed()) {
        delete zoom;
        zoom = nullptr;
    }
    // The zoom view is rebuilt only for another shot; for the same shot it survives refreshes, and
    // a changed anchor is not passed to it here.
    if (shot && model.zoomed() && (!zoom || zoom->shotID() != shot->id)) {
        delete zoom;
        zoom = new ZoomView(*shot, model.zoomAnchor(), feed, area);
        zoom->setGeometry(area->rect());
        // A child created after its parent is visible stays hidden until it is shown.
        zoom->show();
    }
    image->setVisible(shot && !model.zoomed());
    if (shot) {
        const SelvoKit::Rating rating = model.rating(shot->id);
        image->setShot(*shot, SelvoModel::screenPixels());
        image->setOpacity(rating.flag == SelvoKit::Rating::Flag::reject ? 0.45 : 1.0);
        ratingBadges->setRating(rating);
        auto* capsule = static_cast<BadgeCapsule*>(badgeCapsule);
        capsule->opacity = rating.isEmpty() ? 0 : 1;
        ratingBadges->setVisible(!rating.isEmpty());
        // Twice the badges' offset of 10 and 6, so the space around them is even.
        capsule->resize(ratingBadges->sizeHint() + QSize(20, 12));
        capsule->update();
    }
    badgeCapsule->setVisible(bool(shot));
    // A zoom view just created is stacked above its older siblings and would cover the badges.
    badgeCapsule->raise();
    place();
}

void LoupeView::place() {
    const QRect inner = area->rect().adjusted(int(margin), int(margin), -int(margin), -int(margin));
    image->setGeometry(inner);
    if (zoom) zoom->setGeometry(area->rect());
    badgeCapsule->move(int(margin), int(margin));
}

bool LoupeView::eventFilter(QObject* watched, QEvent* event) {
    // Falls through without consuming the event, so the area still handles its own resize.
    if (watched == area && event->type() == QEvent::Resize) place();
    if (watched == area && event->type() == QEvent::MouseButtonDblClick && !model.zoomed()) {
        const auto shot = model.selectedShot();
        if (!shot) return false;
        QSizeF display = displaySize(*shot);
        // A shot without recorded dimensions falls back to the size of its preview.
        if (display.width() < 1 || display.height() < 1) display = image->previewDisplaySize();
        const auto* click = static_cast<QMouseEvent*>(event);
        // The anchor is set before the zoomed flag because refresh reads it when it creates the
        // zoom view.
        model.setZoomAnchor(normalized(click->position(), area->size(), display));
        model.setZoomed(true);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace SelvoApp
