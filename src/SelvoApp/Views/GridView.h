#pragma once

#include "SelvoApp/Views/CellRequests.h"
#include "SelvoApp/Views/GridGeometry.h"
#include "SelvoApp/Views/ScaledPictures.h"
#include "SelvoKit/Shot.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <optional>

class QVariantAnimation;

namespace SelvoApp {

class PreviewFeed;
class SelvoModel;

// The contact sheet: every visible shot as a cell with its picture, check badges, name, rating, file kinds and
// burst number. Only the cells in view are painted; there is no widget per cell.
class GridView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    GridView(SelvoModel& model, PreviewFeed& feed, QWidget* parent = nullptr);

    int columns() const { return columnCount; }
    GridGeometry geometry() const;
    // The cell of a shot in viewport coordinates.
    std::optional<QRect> cellRect(const std::string& id) const;
    // The cells are the model's visible shots, in order.
    int cellCount() const;
    const SelvoKit::Shot& shotInCell(int index) const;
    // True while a cell in view waits for its picture (its spinner turns).
    bool waitingForPictures() const { return spinnerTimer.isActive(); }

signals:
    // The column count, written when the grid is first shown and whenever its width changes.
    void columnsChanged(int columns);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void scrollContentsBy(int, int) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void refresh();
    void layoutContent();
    void reportColumns();
    void scrollToSelection(bool animated);
    // The cell a resize keeps in place: the selected one when it is in view, else the first in view; with its
    // offset from the top of the view.
    std::optional<std::pair<int, double>> resizeAnchor() const;
    void keepInPlace(int index, double offset);
    void paintCell(QPainter& painter, const QRectF& cell, int position, bool& waiting);
    std::optional<int> cellAt(QPoint viewportPoint) const;
    const QImage& cellBackground(QSizeF size, bool selected, double deviceScale);

    struct Background {
        QSizeF size;
        QColor fill;
        QColor ring;
        double deviceScale = 0;
        QImage image;
    };

    SelvoModel& model;
    PreviewFeed& feed;
    CellRequests requests;
    double nameHeight; // of a cell's rows, measured once
    double kindsHeight;
    double cellHeight;
    int columnCount = 0;
    double laidOutWidth = 0; // the viewport width of the current layout
    int spinnerFrame = 0;
    QTimer spinnerTimer;
    QVariantAnimation* scrolling;
    ScaledPictures pictures;
    Background backgrounds[2];
};

} // namespace SelvoApp
