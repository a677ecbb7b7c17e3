#include "SelvoApp/SelvoServices.h"

#include "SelvoApp/DialogFolderChooser.h"
#include "SelvoApp/FolderAccess.h"
#include "SelvoApp/MountWatcher.h"
#include "SelvoApp/ThreadPoolTaskRunner.h"
#include "SelvoApp/TimerScheduler.h"

namespace SelvoApp {

SelvoServices SelvoServices::standard(const std::vector<std::string>& arguments) {
    return {
        .defaults = std::make_shared<UserDefaults>(UserDefaults::standardFile(), arguments),
        .catalogDirectory = {},
        .folderChooser = std::make_shared<DialogFolderChooser>(),
        .scheduler = std::make_shared<TimerScheduler>(),
        .tasks = std::make_shared<ThreadPoolTaskRunner>(),
        .mountWatcher = std::make_shared<MountWatcher>(),
        .sandboxed = FolderAccess::isSandboxed(),
    };
}

} // namespace SelvoApp
