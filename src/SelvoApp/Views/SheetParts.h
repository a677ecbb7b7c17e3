#pragma once

#include <QColor>
#include <QString>

#include <string_view>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// Pieces the sheets are built of.
namespace SelvoApp::SheetParts {

// A symbol of the icon font at a pixel size, in a colour.
QLabel* symbol(std::string_view name, int size, const QColor& colour);
// A row of a symbol and a wrapping text, both in one colour, as one widget; `text` is set to its label.
QWidget* notice(std::string_view symbolName, const QColor& colour, QLabel*& text);
// A widget holding a layout without margins of its own, to be shown and hidden as one.
QWidget* pane(QLayout* content);
// A button that does not take Return for itself: Return belongs to the sheet's default button.
QPushButton* button(const QString& title);
// The same drawn in the accent colour, for the sheet's main action.
QPushButton* prominent(const QString& title);

} // namespace SelvoApp::SheetParts
