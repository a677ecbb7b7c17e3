/*
 * Holds the mount table open and passes the kernel's change mark on as a signal.
 */
#include "SelvoApp/MountWatcher.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace SelvoApp {

MountWatcher::MountWatcher(const std::filesystem::path& mountTable, QObject* parent) : QObject(parent) {
    fd = ::open(mountTable.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return; // no mount table: no signals
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Exception);
    connect(notifier.get(), &QSocketNotifier::activated, this, &MountWatcher::mountsChanged);
}

MountWatcher::~MountWatcher() {
    // The notifier must go first, or it would still watch a descriptor already closed.
    notifier.reset();
    if (fd >= 0) ::close(fd);
}

} // namespace SelvoApp
