#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace SelvoApp {

// What the zoom view shares with its navigator: the visible part (unit coordinates), the magnification,
// and a point the navigator asks the zoom view to centre on.
class ZoomState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QRectF visible() const { return visiblePart; }
    double magnification() const { return zoom; }
    std::optional<QPointF> centreRequest() const { return request; }

    void setVisible(const QRectF& part);
    void setMagnification(double value);
    void setCentreRequest(std::optional<QPointF> point);

signals:
    void changed();
    void centreRequested();

private:
    QRectF visiblePart{0, 0, 1, 1};
    double zoom = 1;
    std::optional<QPointF> request;
};

} // namespace SelvoApp
