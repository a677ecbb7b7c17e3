/*
 * Has the model save ratings on each of three ways out: a close event caught by the filter on the
 * window, a termination signal, and the session manager's request. Only the close event can be
 * held back, by the answer to the question.
 */
#include "LumivexUI/QuitGuard.h"

#include "LumivexUI/TerminationSignals.h"
#include "SelvoApp/SelvoModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>

namespace LumivexUI {

QuitGuard::QuitGuard(QMainWindow& window_, SelvoApp::SelvoModel& model_, Ask ask_)
    : QObject(&window_), window(window_), model(model_), ask(std::move(ask_)) {
    window.installEventFilter(this);
    // The event loop ends without closing the windows, so nothing asks.
    connect(new TerminationSignals(this), &TerminationSignals::received, this, [this] {
        model.saveRatingsNow();
        QCoreApplication::exit(0);
    });
    // Logging out closes the windows next: they close without the question.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        // Stays set, so the close events that follow pass the filter without another save or
        // question.
        sessionEnding = true;
        model.saveRatingsNow();
    });
}

bool QuitGuard::askWithDialog(QWidget& window, const QString& question) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lumivex Selvo"), question, QMessageBox::NoButton, &window);
    const QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::DestructiveRole);
    // Cancel is the default, so pressing Enter out of habit keeps the application open.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    return box.clickedButton() == quit;
}

bool QuitGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window || event->type() != QEvent::Close || sessionEnding) return false;
    const auto error = model.saveRatingsNow();
    if (!error) return false;
    const QString question =
        QStringLiteral("Some ratings could not be saved (%1). Quit anyway?").arg(QString::fromStdString(error.message()));
    if (ask(window, question)) return false;
    // Returning true only stops the event's delivery; ignoring it is what tells Qt that the window
    // stays open.
    event->ignore();
    return true;
}

} // namespace LumivexUI
