#pragma once

#include "SelvoApp/Views/CellRequests.h"
#include "SelvoApp/Views/ScaledPictures.h"

#include <QAbstractScrollArea>

#include <optional>
#include <string>

class QVariantAnimation;

namespace SelvoApp {

class PreviewFeed;
class SelvoModel;

// A strip of thumbnails of every visible shot, the selected one marked and kept centred.
class Filmstrip final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int stripHeight = 104;
    static constexpr QSize cellSize{110, 78};
    static constexpr int spacing = 6;
    static constexpr int horizontalPadding = 10;

    Filmstrip(SelvoModel& model, PreviewFeed& feed, QWidget* parent = nullptr);

    // The x of a cell's left edge in content coordinates.
    static int cellLeft(int index) { return horizontalPadding + index * (cellSize.width() + spacing); }
    std::optional<QRect> cellRect(const std::string& id) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void scrollContentsBy(int, int) override;
    void mousePressEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void refresh();
    void centreSelection(bool animated);
    int cellTop() const;
    QRect cellRect(int index) const; // in viewport coordinates

    SelvoModel& model;
    PreviewFeed& feed;
    QVariantAnimation* scrolling;
    CellRequests requests;
    ScaledPictures pictures{32};
};

} // namespace SelvoApp
