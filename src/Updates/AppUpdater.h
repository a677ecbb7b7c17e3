#pragma once

#include "Updates/Bundle.h"
#include "Updates/UpdateController.h"

#include <QObject>

#include <memory>

namespace Updates {

// Decides whether this copy is set up for updates, starts the framework then, and publishes whether
// a user-started check can begin now. Without an update framework it stays unconfigured.
class AppUpdater final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    explicit AppUpdater(const Bundle& bundle, ControllerFactory makeController = {}, QObject* parent = nullptr);
    ~AppUpdater() override;

    bool canCheckForUpdates() const { return canCheck; }
    bool isConfigured() const { return controller != nullptr; }
    void checkForUpdates();

    static bool isConfigured(const Bundle& bundle);

signals:
    void canCheckForUpdatesChanged(bool value);

private:
    void publish(bool value);

    bool canCheck = false;
    std::unique_ptr<UpdateController> controller;
};

} // namespace Updates
