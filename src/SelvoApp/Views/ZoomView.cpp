/*
 * Leads one shot from waiting to shown. The constructor puts up a spinner and starts the decode;
 * its result either builds the scroll surface and the navigator, or swaps the spinner for the
 * failure symbol. Surface and navigator are given the same state object, through which they follow
 * each other, and both stay null until a picture has arrived.
 */
#include "SelvoApp/Views/ZoomView.h"

#include "LumivexStyle/Spinner.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"
#include "SelvoApp/BackgroundTask.h"
#include "SelvoApp/Views/Navigator.h"
#include "SelvoApp/Views/Placeholder.h"
#include "SelvoApp/Views/PreviewFeed.h"
#include "SelvoApp/Views/PreviewImage.h"
#include "SelvoApp/Views/ZoomScrollView.h"
#include "SelvoApp/Views/ZoomState.h"

#include <QLabel>
#include <QVBoxLayout>

namespace SelvoApp {

ZoomView::ZoomView(const SelvoKit::Shot& zoomedShot, QPointF zoomAnchor, PreviewFeed& previewFeed, QWidget* parent)
    : QWidget(parent), shot(zoomedShot), anchor(zoomAnchor), feed(previewFeed), state(new ZoomState(this)),
      waiting(new QWidget(this)) {
    auto* column = new QVBoxLayout(waiting);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(new LumivexStyle::Spinner(LumivexStyle::Spinner::Size::regular, waiting), 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("Decoding the full-resolution picture…"), waiting);
    text->setFont(LumivexStyle::textFont(LumivexStyle::TextStyle::caption));
    LumivexStyle::setTextColour(text, Placeholder::secondaryOnDark());
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Shown instead once the picture could not be made.
    auto* symbol = new QLabel(this);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(
        LumivexStyle::Symbols::icon("photo.badge.exclamationmark", Placeholder::secondaryOnDark()).pixmap(40, 40));
    symbol->hide();
    cannotRead = symbol;
    decode = BackgroundTask::run(
        feed.tasks(), TaskRunner::Priority::userInitiated,
        [shot = shot](const Ticket&) {
            const auto picture = SelvoKit::PreviewLoader::fullResolution(shot);
            // A null image stands for failure; the receiving function below tells the two outcomes
            // apart by it.
            return picture ? PreviewImage::wrap(picture->image) : QImage();
        },
        [this](const QImage& picture) {
            if (!picture.isNull()) {
                showPicture(picture);
                return;
            }
            waiting->hide();
            cannotRead->show();
        });
}

QSizeF ZoomView::navigatedSize(const SelvoKit::Shot& shot, QSize picture) {
    // The shot's recorded size needs its orientation applied. The decoded picture's size is used
    // as it is when either recorded side is below 1.
    if (shot.width >= 1 && shot.height >= 1)
        return PreviewImage::displaySize(QSizeF(double(shot.width), double(shot.height)), int(shot.orientation));
    return picture;
}

void ZoomView::showPicture(const QImage& picture) {
    waiting->hide();
    scroll = new ZoomScrollView(*state, this);
    // Geometry and visibility come before setPicture, which can place the picture at once only in
    // a visible viewport with a width; otherwise the anchor stays pending until a resize.
    scroll->setGeometry(rect());
    scroll->show();
    scroll->setPicture(picture, anchor);
    navigator = new Navigator(shot, navigatedSize(shot, picture.size()), *state, feed, this);
    placeNavigator();
    navigator->show();
    navigator->raise();
    emit pictureShown();
}

void ZoomView::placeNavigator() {
    if (!navigator) return;
    // Keeps a margin of 14 to the right and bottom: a navigator 200 wide in a view 1000 wide goes
    // to x = 786.
    navigator->move(width() - 14 - navigator->width(), height() - 14 - navigator->height());
}

void ZoomView::resizeEvent(QResizeEvent*) {
    // Both are resized even while hidden, so the failure symbol already fills the view when it
    // replaces the spinner.
    waiting->setGeometry(rect());
    cannotRead->setGeometry(rect());
    if (scroll) scroll->setGeometry(rect());
    placeNavigator();
}

} // namespace SelvoApp
