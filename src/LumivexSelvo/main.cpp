/*
 * Starts Qt, sets the application's identity and style, then builds the main window and runs the
 * event loop. `application` is declared first because widgets need it while they are created and
 * destroyed.
 */
#include "LumivexSelvo/LumivexSelvoApp.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivex Selvo"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QApplication::setDesktopFileName(QStringLiteral(SELVO_APP_ID));
    QApplication::setStyle(QStringLiteral("Fusion"));
    const std::vector<std::string> arguments(argv, argv + argc);
    LumivexSelvo::LumivexSelvoApp app(arguments);
    app.show();
    return application.exec();
}
