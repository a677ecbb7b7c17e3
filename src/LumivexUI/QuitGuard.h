#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

namespace SelvoApp {
class SelvoModel;
}

namespace LumivexUI {

// Before the application ends, tries once more every rating save that failed. Closing the main window (Quit,
// Ctrl+Q, the window's close button) then asks before quitting while ratings are still unsaved; SIGTERM, SIGINT,
// SIGHUP and the desktop session's logout end the application without asking.
class QuitGuard final : public QObject {
    Q_OBJECT
public:
    // Asks the question over the window; true to quit.
    using Ask = std::function<bool(QWidget& window, const QString& question)>;

    QuitGuard(QMainWindow& window, SelvoApp::SelvoModel& model, Ask ask = askWithDialog);

    // "Quit" and "Cancel" in a warning dialog.
    static bool askWithDialog(QWidget& window, const QString& question);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& window;
    SelvoApp::SelvoModel& model;
    const Ask ask;
    bool sessionEnding = false;
};

} // namespace LumivexUI
