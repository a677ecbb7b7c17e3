#pragma once

#include <QString>

namespace SelvoApp {

// `text` without spaces and tabs at either end; line breaks stay.
QString trimmedBlanks(const QString& text);

} // namespace SelvoApp
