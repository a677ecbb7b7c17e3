#pragma once

#include "LumivexStyle/TextStyles.h"

#include <QColor>
#include <QRectF>

class QPainter;

// What a photo display shows where a picture is not drawn: a faint fill with a spinner while the picture is on
// its way, or with a small "can't be read" symbol once it could not be made.
namespace SelvoApp::Placeholder {

void fill(QPainter& painter, const QRectF& frame);
// One frame of the small spinner, centred.
void paintSpinner(QPainter& painter, const QRectF& frame, int spinnerFrame);
// The "can't be read" symbol, centred, sized to the frame.
void paintUnreadable(QPainter& painter, const QRectF& frame,
                     const QColor& colour = LumivexStyle::textColour(LumivexStyle::TextColour::secondary));
// The colour of secondary texts and symbols over the single photo's dark backdrop.
QColor secondaryOnDark();

} // namespace SelvoApp::Placeholder
