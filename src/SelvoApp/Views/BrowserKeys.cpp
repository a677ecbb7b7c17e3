/*
 * Turns key presses in the photo browser into calls on the model. handle() tries the named keys
 * first and then the typed character; true means the press is used up, false leaves it to the
 * caller. What some keys do depends on the mode, grid or loupe, which is read from the model at
 * each press.
 */
#include "SelvoApp/Views/BrowserKeys.h"

#include "SelvoApp/SelvoModel.h"

#include <QKeyEvent>

namespace SelvoApp::BrowserKeys {
namespace {

using Mode = SelvoModel::Mode;
using Label = SelvoKit::Rating::Label;

void toggleZoomOnCentre(SelvoModel& model) {
    model.setZoomAnchor({0.5, 0.5});
    model.setZoomed(!model.zoomed());
}

bool handleNamedKey(SelvoModel& model, int key, int gridColumns) {
    const bool loupe = model.mode() == Mode::loupe;
    switch (key) {
    case Qt::Key_Right: model.move(1); return true;
    case Qt::Key_Left: model.move(-1); return true;
    // With 6 columns, Down moves 6 photos on, to the one right below. The loupe has no rows, so
    // there it moves by one.
    case Qt::Key_Down: model.move(loupe ? 1 : gridColumns); return true;
    case Qt::Key_Up: model.move(loupe ? -1 : -gridColumns); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The zoom is dropped both ways, so Return opens the loupe unzoomed.
        model.setMode(loupe ? Mode::grid : Mode::loupe);
        model.setZoomed(false);
        return true;
    // Escape steps back one stage per press: first the zoom goes, then the loupe. In the unzoomed
    // grid it does nothing but still counts as used.
    case Qt::Key_Escape:
        if (model.zoomed()) model.setZoomed(false);
        else if (loupe) model.setMode(Mode::grid);
        return true;
    case Qt::Key_Space:
        if (loupe) toggleZoomOnCentre(model);
        else model.setMode(Mode::loupe);
        return true;
    default: return false;
    }
}

bool handleCharacters(SelvoModel& model, const QString& characters) {
    const QString typed = characters.toLower();
    // Keys that type nothing, such as Shift alone, give an empty text and stop here.
    if (typed.size() != 1) return false;
    const QChar c = typed.front();
    if (c >= QLatin1Char('0') && c <= QLatin1Char('5')) {
        model.setStars(c.digitValue());
        return true;
    }
    switch (c.unicode()) {
    case '6': model.setLabel(Label::red); return true;
    case '7': model.setLabel(Label::yellow); return true;
    case '8': model.setLabel(Label::green); return true;
    case '9': model.setLabel(Label::blue); return true;
    case 'p': model.pick(); return true;
    case 'x': model.reject(); return true;
    case 'u': model.unflag(); return true;
    // Used up in the grid too, where it has no effect.
    case 'z':
        if (model.mode() == Mode::loupe) toggleZoomOnCentre(model);
        return true;
    case 'g': model.setMode(Mode::grid); return true;
    case 'e': model.setMode(Mode::loupe); return true;
    default: return false;
    }
}

} // namespace

KeyPress KeyPress::from(const QKeyEvent& event) { return {event.key(), event.text(), event.modifiers()}; }

bool handle(SelvoModel& model, const KeyPress& press, int gridColumns) {
    // Ctrl plays the part of the Command key: such presses belong to the menus.
    if (press.modifiers & Qt::ControlModifier) return false;
    if (handleNamedKey(model, press.key, gridColumns)) return true;
    return handleCharacters(model, press.characters);
}

} // namespace SelvoApp::BrowserKeys
