/*
 * Shows a picture at a variable zoom and keeps three things in step: the origin in document
 * points, the scroll bars in viewport pixels, and the shared state that others read. A new picture
 * waits as a pending anchor until the viewport is visible and has a width. Drags, scrolling,
 * zooming and centring then all pass through moveTo, which constrains the origin, sets the bars,
 * asks for a repaint and reports the result. Below 1.0, painting starts with a fast version and
 * switches to a smooth reduced copy once the zoom settles.
 */
#include "SelvoApp/Views/ZoomScrollView.h"

#include "SelvoApp/Views/ZoomGeometry.h"
#include "SelvoApp/Views/ZoomOutNotice.h"
#include "SelvoApp/Views/ZoomState.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

namespace SelvoApp {

ZoomScrollView::ZoomScrollView(ZoomState& zoomState, QWidget* parent) : QAbstractScrollArea(parent), state(zoomState) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus); // a drag leaves the keyboard with the browser
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::OpenHandCursor);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
    reduceLater.setSingleShot(true);
    reduceLater.setInterval(120);
    connect(&reduceLater, &QTimer::timeout, this, [this] { makeReduced(); });
    connect(&state, &ZoomState::centreRequested, this, [this] {
        if (const auto point = state.centreRequest()) {
            openedOn.reset();
            centre(*point);
        }
        // Cleared from the event loop, after the current signal has reached its other receivers.
        // Clearing does not emit centreRequested, so this does not loop, and with the state as
        // context the call is dropped if the state is destroyed first.
        QTimer::singleShot(0, &state, [target = &state] { target->setCentreRequest(std::nullopt); });
    });
}

void ZoomScrollView::setPicture(const QImage& shownPicture, QPointF anchor) {
    // QImage copies share their pixel data, so an equal data pointer and size mean the same
    // picture without comparing pixels. Returning here keeps the user's zoom and position.
    if (!picture.isNull() && shownPicture.constBits() == picture.constBits() && shownPicture.size() == picture.size())
        return;
    picture = shownPicture;
    reduced = {};
    reducedFor = 0;
    pendingAnchor = anchor;
    applyPending();
}

void ZoomScrollView::applyPending() {
    // If the view is still hidden or has no width, the anchor stays pending and the next viewport
    // resize tries again.
    if (!pendingAnchor || !isVisible() || viewport()->width() <= 0 || picture.isNull()) return;
    const QPointF anchor = *pendingAnchor;
    // Cleared before centring, because new scroll bar ranges can resize the viewport and lead back
    // here through viewportResized.
    pendingAnchor.reset();
    backingScale = window() && window()->windowHandle() ? window()->devicePixelRatioF()
                   : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio()
                                                      : 2.0;
    document = ZoomGeometry::documentSize(picture.size(), backingScale);
    minimum = ZoomGeometry::minimumMagnification(viewport()->size(), document);
    zoom = 1.0;
    centre(anchor);
    openedOn = anchor;
}

QRectF ZoomScrollView::bounds() const {
    // Dividing by the zoom turns viewport pixels into document points: 800 pixels at zoom 0.5 show
    // 1600 points.
    return {origin, QSizeF(viewport()->width() / zoom, viewport()->height() / zoom)};
}

void ZoomScrollView::centre(QPointF unit) {
    if (document.isEmpty()) return;
    moveTo(ZoomGeometry::centredOrigin(unit, bounds().size(), document));
}

void ZoomScrollView::moveTo(QPointF to) {
    origin = ZoomGeometry::constrain(QRectF(to, bounds().size()), document).topLeft();
    syncScrollBars();
    viewport()->update();
    changed();
}

void ZoomScrollView::syncScrollBars() {
    // Setting a bar's range or value can call scrollContentsBy. Without this flag that would drop
    // the opening anchor and replace the exact origin with one rounded to whole bar steps.
    syncing = true;
    const QSizeF scaled = document * zoom;
    horizontalScrollBar()->setRange(0, qMax(0, int(std::lround(scaled.width() - viewport()->width()))));
    verticalScrollBar()->setRange(0, qMax(0, int(std::lround(scaled.height() - viewport()->height()))));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    // A centred small picture has a negative origin, which the bar holds as 0.
    horizontalScrollBar()->setValue(int(std::lround(qMax(0.0, origin.x()) * zoom)));
    verticalScrollBar()->setValue(int(std::lround(qMax(0.0, origin.y()) * zoom)));
    syncing = false;
}

void ZoomScrollView::scrollContentsBy(int, int) {
    if (syncing || document.isEmpty()) return;
    openedOn.reset();
    // On an axis where the picture is smaller than the view the bar gives 0, and moveTo turns that
    // back into the centred negative origin.
    moveTo({horizontalScrollBar()->value() / zoom, verticalScrollBar()->value() / zoom});
}

void ZoomScrollView::changed() {
    if (document.width() <= 0 || document.height() <= 0) return;
    state.setVisible(ZoomGeometry::visibleUnit(bounds(), document));
    state.setMagnification(zoom);
}

void ZoomScrollView::magnify(double to, QPointF around) {
    if (document.isEmpty()) return;
    openedOn.reset();
    to = std::clamp(to, minimum, ZoomGeometry::maximumMagnification);
    // The document point under the given viewport position must be taken with the old zoom. With
    // origin 100, position 200 and zoom 1 it is 300; at zoom 2 the new origin is 300 - 100 = 200,
    // so 300 stays under the pointer.
    const QPointF fixed = origin + around / zoom;
    zoom = to;
    moveTo(fixed - around / zoom);
}

void ZoomScrollView::viewportResized() {
    if (pendingAnchor) {
        applyPending();
        return;
    }
    if (document.isEmpty()) return;
    minimum = ZoomGeometry::minimumMagnification(viewport()->size(), document);
    // The lower limit depends on the viewport, so a zoom that was allowed before the resize may
    // now lie below it.
    zoom = std::clamp(zoom, minimum, ZoomGeometry::maximumMagnification);
    // Until the user moves, the picture stays centred on its anchor (scroll bars may come and go meanwhile).
    if (openedOn) centre(*openedOn);
    else moveTo(origin);
}

void ZoomScrollView::makeReduced() {
    // The zoom may have returned to 1.0 or more while the timer ran; no reduced copy is used
    // there.
    if (picture.isNull() || zoom >= 1.0) return;
    // Sized in device pixels: 3000 points at zoom 0.5 and backing scale 2 make 3000 pixels.
    const QSizeF deviceSize = document * zoom * backingScale;
    reduced = picture.scaled(deviceSize.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    reducedFor = zoom;
    viewport()->update();
}

void ZoomScrollView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor::fromRgbF(0.08f, 0.08f, 0.08f));
    if (picture.isNull() || document.isEmpty()) return;
    const QRectF shown = bounds().intersected(QRectF(QPointF(0, 0), document));
    if (shown.isEmpty()) return;
    // With origin -100 at zoom 1 the picture starts 100 pixels in, and the background filled above
    // shows around it.
    const QRectF target((shown.topLeft() - origin) * zoom, shown.size() * zoom);
    // A copy made for another zoom is ignored. Exact comparison works because reducedFor is
    // assigned from zoom itself.
    if (zoom < 1.0 && reducedFor == zoom && !reduced.isNull()) {
        const double scale = reduced.width() / document.width();
        painter.drawImage(target, reduced, QRectF(shown.topLeft() * scale, shown.size() * scale));
        return;
    }
    // Starting a running timer restarts it, so the costly smooth scaling waits until 120 ms have
    // passed without another such paint.
    if (zoom < 1.0) reduceLater.start();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF source(shown.topLeft() * backingScale, shown.size() * backingScale);
    painter.drawImage(target, picture, source);
}

void ZoomScrollView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    lastDrag = event->globalPosition();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void ZoomScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (!lastDrag) return;
    const QPointF now = event->globalPosition();
    openedOn.reset();
    moveTo(ZoomGeometry::panned(bounds(), now - *lastDrag, zoom, document));
    lastDrag = now;
}

void ZoomScrollView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends a double click in place of the second press, so the press handling is repeated here
    // to let a drag start from it.
    mousePressEvent(event);
    secondClick = true;
}

void ZoomScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    lastDrag.reset();
    viewport()->setCursor(Qt::OpenHandCursor);
    if (secondClick) {
        secondClick = false;
        ZoomOutNotice::centre().post();
    }
}

void ZoomScrollView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // One usual wheel notch is 120, so two notches multiply the zoom by 1.15 squared, about
        // 1.32, and two back divide it by the same.
        const double steps = event->angleDelta().y() / 120.0;
        magnify(zoom * std::pow(1.15, steps), event->position());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool ZoomScrollView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const bool handled = QAbstractScrollArea::viewportEvent(event);
        viewportResized();
        return handled;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture value is a relative step: 0.1 takes zoom 1.0 to 1.1.
            magnify(zoom * (1.0 + gesture->value()), gesture->position());
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace SelvoApp
