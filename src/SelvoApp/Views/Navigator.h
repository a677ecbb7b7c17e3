#pragma once

#include "SelvoApp/Ticket.h"
#include "SelvoKit/Shot.h"

#include <QRectF>
#include <QWidget>

namespace SelvoApp {

class PreviewFeed;
class ZoomState;

// The overview in the zoom view's corner: a thumbnail, the visible part marked on it, drags that move the
// zoom view, and the magnification in percent.
class Navigator final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSizeF area{180, 130};

    Navigator(const SelvoKit::Shot& shot, QSizeF displaySize, ZoomState& state, PreviewFeed& feed,
              QWidget* parent = nullptr);

    // Where the thumbnail's picture is drawn in the thumbnail area.
    static QRectF fittedRect(QSizeF displaySize, QSizeF areaSize);
    // The visible-part rectangle on the thumbnail (at least 8 × 8).
    static QRectF visibleRect(const QRectF& fitted, const QRectF& visible);
    // The unit point a press or drag at a location of the thumbnail area asks for.
    static QPointF request(QPointF location, const QRectF& fitted);
    static QString percentLabel(double magnification);
    // Where the percentage label of a size goes in the box: in the first corner, clockwise from the top-leading
    // one, where it covers the least of the visible-part rectangle.
    static QRectF labelRect(QSizeF label, const QRectF& box, const QRectF& marked);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void ask(QPointF inBox);

    SelvoKit::Shot shot;
    QSizeF display;
    ZoomState& state;
    PreviewFeed& feed;
    HeldTicket thumbnail;
};

} // namespace SelvoApp
