/*
 * Trims tabs and Unicode space separators, no-break spaces among them, from both ends of a text; a
 * wholly blank text comes out empty.
 */
#include "SelvoApp/Views/TrimmedBlanks.h"

namespace SelvoApp {
namespace {

bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

} // namespace

QString trimmedBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && isBlank(text[first])) ++first;
    while (end > first && isBlank(text[end - 1])) --end;
    return text.mid(first, end - first);
}

} // namespace SelvoApp
