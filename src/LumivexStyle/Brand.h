#pragma once

#include <QColor>

namespace LumivexStyle::Brand {

// The family's application colours (sRGB, opaque).
QColor salvex();
QColor verika();
QColor mendra();
QColor ferrix();
QColor selvo();

// The one accent colour every view draws with. Until it is set it is the platform's highlight colour.
QColor accent();
void setAccent(const QColor& colour);

} // namespace LumivexStyle::Brand
