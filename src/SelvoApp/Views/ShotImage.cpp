#include "SelvoApp/Views/ShotImage.h"

#include "LumivexStyle/Spinner.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/Views/PreviewImage.h"
#include "SelvoApp/Views/ScaledPictures.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QResizeEvent>

namespace SelvoApp {

ShotImage::ShotImage(PreviewFeed& previewFeed, QWidget* parent)
    : QWidget(parent), feed(previewFeed), spinner(new LumivexStyle::Spinner(LumivexStyle::Spinner::Size::small, this)) {
    spinner->hide();
    connect(&feed, &PreviewFeed::ready, this, [this](const QString& readyKey, const std::optional<ShownPreview>& result) {
        if (readyKey == key) store(result);
    });
}

void ShotImage::setShot(const SelvoKit::Shot& shot, int maxPixels) {
    const QString next = PreviewFeed::key(shot, maxPixels);
    if (next == key) return;
    key = next;
    if (const auto hit = feed.cached(shot, maxPixels)) {
        store(hit);
        return;
    }
    feed.request(shot, maxPixels);
    spinner->setVisible(!preview);
    update();
}

void ShotImage::store(const std::optional<ShownPreview>& result) {
    preview = result;
    spinner->setVisible(!preview);
    update();
}

void ShotImage::setOpacity(double value) {
    if (value == opacity) return;
    opacity = value;
    update();
}

QSizeF ShotImage::previewDisplaySize() const {
    if (!preview) return {};
    return PreviewImage::displaySize(preview->image.size(), preview->orientation);
}

void ShotImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (preview) {
        painter.setOpacity(opacity);
        const double deviceScale = devicePixelRatioF();
        const QSize pixels = ScaledPictures::pixelsFor(*preview, rect(), deviceScale);
        const bool current = scaledFrom == preview->image.constBits() && scaledPixels == pixels;
        if (current && !scaled.isNull()) {
            PreviewImage::draw(painter, rect(), scaled, preview->orientation);
            return;
        }
        PreviewImage::draw(painter, rect(), preview->image, preview->orientation);
        if (!current) scaleLater(pixels, deviceScale);
        return;
    }
    painter.setOpacity(opacity);
    painter.fillRect(rect(), LumivexStyle::withOpacity(LumivexStyle::quaternaryFill(), 0.4));
}

void ShotImage::scaleLater(QSize pixels, double deviceScale) {
    scaled = {};
    scaledPixels = pixels;
    scaledFrom = preview->image.constBits();
    const QPointer<ShotImage> self(this);
    QThreadPool::globalInstance()->start([self, picture = preview->image, pixels, deviceScale] {
        QImage result = ScaledPictures::scaledTo(picture, pixels, deviceScale);
        QMetaObject::invokeMethod(
            qApp,
            [self, result = std::move(result), source = picture.constBits(), pixels] {
                if (!self || self->scaledFrom != source || self->scaledPixels != pixels) return;
                self->scaled = result;
                self->update();
            },
            Qt::QueuedConnection);
    });
}

void ShotImage::resizeEvent(QResizeEvent*) {
    spinner->move((width() - spinner->width()) / 2, (height() - spinner->height()) / 2);
}

} // namespace SelvoApp
