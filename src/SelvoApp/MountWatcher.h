#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

class QSocketNotifier;

namespace SelvoApp {

// Signals on the GUI thread whenever a file system is mounted or unmounted: the kernel marks the process's
// mount table (/proc/self/mountinfo) for poll each time it changes.
class MountWatcher : public QObject {
    Q_OBJECT

public:
    explicit MountWatcher(const std::filesystem::path& mountTable = "/proc/self/mountinfo", QObject* parent = nullptr);
    ~MountWatcher() override;

signals:
    void mountsChanged();

private:
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace SelvoApp
