#pragma once

#include "SelvoKit/Shot.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace SelvoApp {

class Filmstrip;
class PreviewFeed;
class RatingBadges;
class SelvoModel;
class ShotImage;
class ZoomView;

// The single-photo mode: the selected shot as large as the window allows, with its rating badges, above the
// filmstrip; while zoomed, the picture area holds the zoom view instead.
class LoupeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double margin = 14;

    LoupeView(SelvoModel& model, PreviewFeed& feed, QWidget* parent = nullptr);

    // A point of the picture area (margins included) in unit coordinates of a picture of a display size.
    static QPointF normalized(QPointF point, QSizeF area, QSizeF displaySize);
    // The display size of a shot: pixel size, sides swapped for orientations 5 to 8.
    static QSizeF displaySize(const SelvoKit::Shot& shot);

    QWidget* pictureArea() const { return area; }
    ShotImage* picture() const { return image; }
    ZoomView* zoomView() const { return zoom; }
    RatingBadges* badges() const { return ratingBadges; }
    Filmstrip* filmstrip() const { return strip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();

    SelvoModel& model;
    PreviewFeed& feed;
    QWidget* area;
    ShotImage* image;
    ZoomView* zoom = nullptr;
    QWidget* badgeCapsule;
    RatingBadges* ratingBadges;
    Filmstrip* strip;
};

} // namespace SelvoApp
