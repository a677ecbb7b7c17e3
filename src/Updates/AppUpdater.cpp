/*
 * Starts an update framework only when isConfigured accepts the bundle and the factory yields a
 * controller; otherwise every call stays harmless and canCheck remains false. Availability values,
 * first the current one and then each observed one, are queued to the application object's thread
 * and end in publish, which keeps the latest and signals changes only.
 */
#include "Updates/AppUpdater.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

namespace Updates {
namespace {

QString stringEntry(const Bundle& bundle, const char* key) {
    const QVariant value = bundle.info.value(QString::fromLatin1(key));
    // An entry of another type is not converted: the number 5 gives an empty string, just like a
    // missing entry.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

bool AppUpdater::isConfigured(const Bundle& bundle) {
    if (QFileInfo(bundle.path).suffix() != QLatin1String("app")) return false;
    const QString address = stringEntry(bundle, Bundle::feedKey);
    const QUrl feed(address, QUrl::StrictMode);
    if (!feed.isValid() || feed.isEmpty() || feed.scheme().isEmpty()) return false;
    // QUrl lower-cases the scheme; the comparison is on the text as written.
    if (address.section(QLatin1Char(':'), 0, 0) != QLatin1String("https")) return false;
    return !stringEntry(bundle, Bundle::publicKeyKey).isEmpty();
}

AppUpdater::AppUpdater(const Bundle& bundle, ControllerFactory makeController, QObject* parent) : QObject(parent) {
    if (!isConfigured(bundle) || !makeController) return;
    controller = makeController();
    if (!controller) return;
    // The pointer is tested when the queued call runs, so a value still waiting when this object
    // is destroyed is dropped.
    const QPointer<AppUpdater> self(this);
    const auto deliver = [self](bool value) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, value] { if (self) self->publish(value); }, Qt::QueuedConnection);
    };
    deliver(controller->canCheckForUpdates());
    controller->observeCanCheck(deliver);
}

AppUpdater::~AppUpdater() = default;

void AppUpdater::checkForUpdates() {
    if (controller) controller->checkForUpdates();
}

void AppUpdater::publish(bool value) {
    if (value == canCheck) return;
    canCheck = value;
    emit canCheckForUpdatesChanged(value);
}

} // namespace Updates
