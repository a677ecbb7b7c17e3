#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

namespace SelvoApp {

class SelvoModel;

// The browser's keyboard: one key press becomes one change of the model.
namespace BrowserKeys {

struct KeyPress {
    int key = 0;           // Qt::Key
    QString characters;    // the text the press types
    Qt::KeyboardModifiers modifiers;

    static KeyPress from(const QKeyEvent& event);
};

// Applies a key press; true when the press was consumed, false when it travels on to the menus.
bool handle(SelvoModel& model, const KeyPress& press, int gridColumns);

} // namespace BrowserKeys
} // namespace SelvoApp
