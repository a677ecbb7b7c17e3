#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <optional>

namespace SelvoApp {

class ZoomState;

// The full-resolution picture in a scroll-and-zoom surface: document in points, magnification between the
// fit and 4.0, a small picture centred, hand-drag panning, Ctrl+wheel and pinch magnification.
class ZoomScrollView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    ZoomScrollView(ZoomState& state, QWidget* parent = nullptr);

    // Shows a picture centred on a unit-coordinate anchor at 1.0; the same picture again changes nothing.
    void setPicture(const QImage& picture, QPointF anchor);
    void centre(QPointF unit);

    double magnification() const { return zoom; }
    double minimumMagnification() const { return minimum; }
    QSizeF documentSize() const { return document; }
    // The visible part in document points.
    QRectF bounds() const;
    // Changes the magnification keeping a viewport point in place.
    void magnify(double to, QPointF around);

protected:
    void paintEvent(QPaintEvent*) override;
    void scrollContentsBy(int, int) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool viewportEvent(QEvent*) override;

private:
    void applyPending();
    void viewportResized();
    void moveTo(QPointF origin);
    void syncScrollBars();
    void changed();
    void makeReduced();

    ZoomState& state;
    QImage picture;
    std::optional<QPointF> pendingAnchor;
    std::optional<QPointF> openedOn;
    QSizeF document;
    double backingScale = 1;
    double zoom = 1;
    double minimum = 1;
    QPointF origin;
    std::optional<QPointF> lastDrag;
    bool secondClick = false;
    bool syncing = false;
    QImage reduced;
    double reducedFor = 0;
    QTimer reduceLater;
};

} // namespace SelvoApp
