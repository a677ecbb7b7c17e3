#pragma once

#include <QRectF>

#include <optional>
#include <utility>

namespace SelvoApp {

// Where the grid's cells go: adaptive columns 190 to 285 points wide and 12 apart, rows 12 apart, 16 points
// of padding, cells centred.
class GridGeometry {
public:
    static constexpr double padding = 16;
    static constexpr double spacing = 12;
    static constexpr double narrowest = 190;
    static constexpr double widest = 285;
    static constexpr double pictureHeight = 150;
    static constexpr double cellPadding = 8;
    static constexpr double rowGap = 6;

    // The number of columns that fit a width: max(1, ⌊(W − 32 + 12) / 202⌋).
    static int columns(double width);
    // A cell's height for the heights of its name and kinds rows.
    static double cellHeight(double nameRow, double kindsRow);

    GridGeometry(double width, int count, double cellHeight);

    int columnCount() const { return columnsShown; }
    double columnWidth() const { return cellWidth; }
    double contentHeight() const;
    QRectF cellRect(int index) const;
    // The cells that meet a vertical band, as [first, last).
    std::pair<int, int> cellsIn(double top, double height) const;
    std::optional<int> cellAt(QPointF point) const;

private:
    int count;
    int columnsShown;
    double cellWidth;
    double height;
    double left;
};

} // namespace SelvoApp
