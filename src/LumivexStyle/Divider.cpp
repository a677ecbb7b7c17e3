/*
 * Fixes one dimension at a single pixel and lets the other expand, with the line being the
 * widget's own palette background rather than a frame.
 */
#include "LumivexStyle/Divider.h"

#include "LumivexStyle/TextStyles.h"

namespace LumivexStyle {

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette colours = palette();
    // Computed once, so a later palette change does not recolour it.
    colours.setColor(QPalette::Window, withOpacity(textColour(TextColour::primary), 0.15));
    setPalette(colours);
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

} // namespace LumivexStyle
