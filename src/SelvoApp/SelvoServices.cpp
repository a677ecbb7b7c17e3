/*
 * Puts together the services the application itself runs with. Each call makes new defaults,
 * timer, task and mount objects, so two results do not share them.
 */
#include "SelvoApp/SelvoServices.h"

#include "SelvoApp/DialogFolderChooser.h"
#include "SelvoApp/FolderAccess.h"
#include "SelvoApp/LightroomPlugin.h"
#include "SelvoApp/MountWatcher.h"
#include "SelvoApp/ThreadPoolTaskRunner.h"
#include "SelvoApp/TimerScheduler.h"

#include "SelvoKit/Catalog.h"

namespace SelvoApp {

// The initializers must follow the order in which the struct declares its members. Empty functions
// and the null transport leave the choice to the fallbacks described there.
SelvoServices SelvoServices::standard(const std::vector<std::string>& arguments) {
    return {
        .defaults = std::make_shared<UserDefaults>(UserDefaults::standardFile(), arguments),
        .catalogDirectory = SelvoKit::Catalog::defaultDirectory(),
        .folderChooser = std::make_shared<DialogFolderChooser>(),
        .scheduler = std::make_shared<TimerScheduler>(),
        .tasks = std::make_shared<ThreadPoolTaskRunner>(),
        .mountWatcher = std::make_shared<MountWatcher>(),
        .volumes = Volumes::system(),
        .sandboxed = FolderAccess::isSandboxed(),
        .showSettings = {},
        .aiTransport = nullptr,
        .handoffReadBack = {},
        .lightroomPlugin = LightroomPlugin::bundled(),
    };
}

} // namespace SelvoApp
