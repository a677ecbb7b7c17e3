/*
 * Paints what fills a photo's frame when there is no picture to draw. The functions keep no state,
 * so a caller animates the spinner by passing successive frame numbers and repainting.
 */
#include "SelvoApp/Views/Placeholder.h"

#include "LumivexStyle/Spinner.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"

#include <QPainter>

#include <algorithm>

namespace SelvoApp::Placeholder {

using LumivexStyle::TextColour;

void fill(QPainter& painter, const QRectF& frame) {
    painter.fillRect(frame, LumivexStyle::withOpacity(LumivexStyle::quaternaryFill(), 0.4));
}

void paintSpinner(QPainter& painter, const QRectF& frame, int spinnerFrame) {
    const double size = LumivexStyle::Spinner::diameter(LumivexStyle::Spinner::Size::small);
    LumivexStyle::Spinner::paintFrame(painter, QRectF(frame.center() - QPointF(size / 2, size / 2), QSizeF(size, size)),
                                      spinnerFrame, LumivexStyle::textColour(TextColour::secondary));
}

void paintUnreadable(QPainter& painter, const QRectF& frame, const QColor& colour) {
    // A fifth of the shorter side, held between 14 and 40: a 150 by 100 frame gives 20, and a 50
    // by 50 one gives 14 instead of 10.
    const int size = std::clamp(int(std::min(frame.width(), frame.height()) / 5), 14, 40);
    LumivexStyle::Symbols::paint(painter, frame, "photo.badge.exclamationmark", colour, size);
}

QColor secondaryOnDark() { return QColor::fromRgbF(1, 1, 1, 0.7f); }

} // namespace SelvoApp::Placeholder
