/*
 * Builds the small widgets that sheets are put together from. They are returned without a parent,
 * so the caller must add them to a layout or parent that will own them.
 */
#include "SelvoApp/Views/SheetParts.h"

#include "LumivexStyle/ProminentButton.h"
#include "LumivexStyle/Symbols.h"
#include "LumivexStyle/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace SelvoApp::SheetParts {

QLabel* symbol(std::string_view name, int size, const QColor& colour) {
    auto* label = new QLabel;
    label->setPixmap(LumivexStyle::Symbols::icon(name, colour).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QWidget* pane(QLayout* content) {
    auto* widget = new QWidget;
    content->setContentsMargins(0, 0, 0, 0);
    // The widget takes over the layout and becomes the parent of the widgets in it.
    widget->setLayout(content);
    return widget;
}

QWidget* notice(std::string_view symbolName, const QColor& colour, QLabel*& text) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    row->addWidget(symbol(symbolName, 16, colour), 0, Qt::AlignTop);
    text = LumivexStyle::wrappingLabel({}, LumivexStyle::TextStyle::body);
    LumivexStyle::setTextColour(text, colour);
    row->addWidget(text, 1);
    return pane(row);
}

QPushButton* button(const QString& title) {
    auto* made = new QPushButton(title);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and would then take
    // Return whenever they had focus.
    made->setAutoDefault(false);
    return made;
}

QPushButton* prominent(const QString& title) {
    auto* made = new LumivexStyle::ProminentButton(title);
    made->setAutoDefault(false);
    return made;
}

} // namespace SelvoApp::SheetParts
