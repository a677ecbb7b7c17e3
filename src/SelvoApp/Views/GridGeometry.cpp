/*
 * Turns a width, a cell count and a row height into cell positions in content coordinates, where y
 * = 0 is the top of the whole grid. The constructor settles columns, cell width and left edge
 * once; the queries then only do arithmetic on them.
 */
#include "SelvoApp/Views/GridGeometry.h"

#include <algorithm>
#include <cmath>

namespace SelvoApp {

int GridGeometry::columns(double width) {
    // Adding one spacing evens out the last column, which has no gap after it: 800 wide gives 780
    // / 202, so 3 columns.
    return std::max(1, int(std::floor((width - 2 * padding + spacing) / (narrowest + spacing))));
}

double GridGeometry::cellHeight(double nameRow, double kindsRow) {
    return 2 * cellPadding + pictureHeight + rowGap + nameRow + rowGap + kindsRow;
}

GridGeometry::GridGeometry(double width, int cellCount, double rowHeight)
    : count(std::max(0, cellCount)), columnsShown(columns(width)), height(rowHeight) {
    const double available = std::max(0.0, width - 2 * padding);
    // At 620 wide, two columns would be 288 each; they are held to 285, and the 6 points left over
    // move the left edge from 16 to 19.
    cellWidth = std::min(widest, (available - spacing * (columnsShown - 1)) / columnsShown);
    cellWidth = std::max(cellWidth, 1.0);
    const double used = columnsShown * cellWidth + spacing * (columnsShown - 1);
    left = padding + std::max(0.0, (available - used) / 2);
}

double GridGeometry::contentHeight() const {
    const int rows = (count + columnsShown - 1) / columnsShown;
    if (rows == 0) return 2 * padding;
    return 2 * padding + rows * height + (rows - 1) * spacing;
}

QRectF GridGeometry::cellRect(int index) const {
    const int row = index / columnsShown;
    const int column = index % columnsShown;
    return {left + column * (cellWidth + spacing), padding + row * (height + spacing), cellWidth, height};
}

std::pair<int, int> GridGeometry::cellsIn(double top, double bandHeight) const {
    if (count == 0) return {0, 0};
    const double pitch = height + spacing;
    // A row's pitch includes the gap below it, so a band inside a gap yields the row above.
    const int firstRow = std::max(0, int(std::floor((top - padding) / pitch)));
    const int lastRow = std::max(0, int(std::floor((top + bandHeight - padding) / pitch)));
    const int first = std::min(count, firstRow * columnsShown);
    const int last = std::min(count, (lastRow + 1) * columnsShown);
    return {first, last};
}

std::optional<int> GridGeometry::cellAt(QPointF point) const {
    const double pitch = height + spacing;
    const int row = int(std::floor((point.y() - padding) / pitch));
    const int column = int(std::floor((point.x() - left) / (cellWidth + spacing)));
    if (row < 0 || column < 0 || column >= columnsShown) return std::nullopt;
    const int index = row * columnsShown + column;
    // The divisions count a gap as part of the cell before it; the rectangle test turns such
    // points away.
    if (index >= count || !cellRect(index).contains(point)) return std::nullopt;
    return index;
}

} // namespace SelvoApp
