#pragma once

#include <QDialog>

#include <functional>

namespace SelvoApp {

// A window-modal dialog shown while a model flag is true; closing it in any way (Esc included) sets the flag
// back to false.
class Sheet final : public QObject {
    Q_OBJECT
public:
    // Makes the sheet's content inside the dialog; the content closes the sheet through the dialog.
    using Content = std::function<void(QDialog& dialog)>;

    Sheet(QWidget* window, std::function<bool()> flag, std::function<void(bool)> setFlag, Content content = {});

    // Shows or closes the dialog to match the flag.
    void follow();
    QDialog* dialog() const { return shown; }

private:
    QWidget* window;
    std::function<bool()> flag;
    std::function<void(bool)> setFlag;
    Content content;
    QDialog* shown = nullptr;
};

} // namespace SelvoApp
