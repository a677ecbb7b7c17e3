#pragma once

#include <functional>
#include <memory>

namespace Updates {

// What the wrapper needs of an update framework's updater controller.
class UpdateController {
public:
    virtual ~UpdateController() = default;

    virtual bool canCheckForUpdates() const = 0;
    // Called with every new value of canCheckForUpdates, on whatever thread the framework uses.
    virtual void observeCanCheck(std::function<void(bool)> observer) = 0;
    virtual void checkForUpdates() = 0;
};

// Makes a controller that starts its updater at once; empty where no update framework exists.
using ControllerFactory = std::function<std::unique_ptr<UpdateController>()>;

} // namespace Updates
