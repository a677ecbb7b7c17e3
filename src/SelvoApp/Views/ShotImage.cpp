/*
 * Shows one shot's preview, fetched through the feed and smoothed for the widget's size. setShot()
 * takes a cached preview directly or asks for one, and the answer comes back through the ready
 * signal to store(). Painting draws the preview straight away and starts a background scaling when
 * none fits the current size; its result triggers another paint.
 */
#include "SelvoApp/Views/ShotImage.h"

#include "LumivexStyle/Spinner.h"
#include "SelvoApp/BackgroundTask.h"
#include "SelvoApp/Views/Placeholder.h"
#include "SelvoApp/Views/PreviewImage.h"
#include "SelvoApp/Views/ScaledPictures.h"

#include <QPainter>
#include <QResizeEvent>

namespace SelvoApp {

ShotImage::ShotImage(PreviewFeed& previewFeed, QWidget* parent)
    : QWidget(parent), feed(previewFeed), spinner(new LumivexStyle::Spinner(LumivexStyle::Spinner::Size::small, this)) {
    spinner->hide();
    connect(&feed, &PreviewFeed::ready, this, [this](const QString& readyKey, const std::optional<ShownPreview>& result) {
        // The feed's signal can carry keys of other views or of earlier shots, so the key decides
        // whether a result belongs here.
        if (readyKey == key) store(result);
    });
}

void ShotImage::setShot(const SelvoKit::Shot& shown, int pixels) {
    const QString next = PreviewFeed::key(shown, pixels);
    // Setting the same shot and size again does nothing, even after a failure; the retry comes
    // from showEvent().
    if (next == key) return;
    key = next;
    shot = shown;
    maxPixels = pixels;
    failed = false;
    if (const auto hit = feed.cached(shown, pixels)) {
        request = Ticket(); // an earlier shot's decode is not wanted any more
        store(hit);
        return;
    }
    ask();
}

void ShotImage::ask() {
    request = feed.request(*shot, maxPixels);
    // With an earlier picture still on show, the wait goes without a spinner.
    spinner->setVisible(!preview);
    update();
}

void ShotImage::store(const std::optional<ShownPreview>& result) {
    // An empty result also removes the earlier shot's picture, so paintEvent() falls to the
    // placeholder.
    preview = result;
    failed = !result;
    spinner->setVisible(false);
    update();
}

void ShotImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (failed) ask();
}

void ShotImage::setOpacity(double value) {
    if (value == opacity) return;
    opacity = value;
    update();
}

void ShotImage::setSymbolColour(const QColor& colour) {
    symbolColour = colour;
    update();
}

QSizeF ShotImage::previewDisplaySize() const {
    if (!preview) return {};
    return PreviewImage::displaySize(preview->image.size(), preview->orientation);
}

void ShotImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity);
    if (!preview) {
        Placeholder::fill(painter, rect());
        if (failed) Placeholder::paintUnreadable(painter, rect(), symbolColour);
        return;
    }
    const double deviceScale = devicePixelRatioF();
    const QSize pixels = ScaledPictures::pixelsFor(*preview, rect(), deviceScale);
    const bool current = scaledFrom == preview->image.constBits() && scaledPixels == pixels;
    // Current but still null means the scaling is under way: the full preview is drawn below and
    // no second task starts.
    if (current && !scaled.isNull()) {
        PreviewImage::draw(painter, rect(), scaled, preview->orientation);
        return;
    }
    PreviewImage::draw(painter, rect(), preview->image, preview->orientation);
    if (!current) scaleLater(pixels, deviceScale);
}

void ShotImage::scaleLater(QSize pixels, double deviceScale) {
    scaled = {};
    // Both marks are set before the task starts, so paints that happen meanwhile count this
    // request as current.
    scaledPixels = pixels;
    scaledFrom = preview->image.constBits();
    scaling = BackgroundTask::run(
        feed.tasks(), TaskRunner::Priority::userInteractive,
        [picture = preview->image, pixels, deviceScale](const Ticket&) {
            return ScaledPictures::scaledTo(picture, pixels, deviceScale);
        },
        [this](QImage result) {
            scaled = std::move(result);
            update();
        });
}

void ShotImage::resizeEvent(QResizeEvent*) {
    spinner->move((width() - spinner->width()) / 2, (height() - spinner->height()) / 2);
}

} // namespace SelvoApp
