#pragma once

#include <QObject>

namespace SelvoApp {

// The "SelvoZoomOut" notice: posted by the zoom view on a double click, answered by the single-photo view.
class ZoomOutNotice final : public QObject {
    Q_OBJECT
public:
    static ZoomOutNotice& centre();
    void post() { emit posted(); }

signals:
    void posted();

private:
    using QObject::QObject;
};

} // namespace SelvoApp
