#pragma once

#include "SelvoKit/Rating.h"

#include <QWidget>

namespace SelvoApp {

// One rating, compactly: pick or reject mark, a run of stars and a colour-label dot, in the caption style.
// An empty rating draws nothing.
class RatingBadges final : public QWidget {
public:
    explicit RatingBadges(QWidget* parent = nullptr);

    void setRating(const SelvoKit::Rating& rating);
    const SelvoKit::Rating& rating() const { return shown; }

    static QSize measure(const SelvoKit::Rating& rating);
    // Draws the row with its top-left corner at `origin`, centred vertically in the row's height.
    static void paint(QPainter& painter, QPointF origin, const SelvoKit::Rating& rating);

    QSize sizeHint() const override { return measure(shown); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SelvoKit::Rating shown;
};

} // namespace SelvoApp
