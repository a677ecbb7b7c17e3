#pragma once

#include "SelvoKit/Shot.h"

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace SelvoApp {

// Full-resolution decodes for the zoom view: at most two at once; a decode whose requester went away before
// it started is dropped. Results come back on the GUI thread, to requesters that still exist.
class FullResolutionQueue final : public QObject {
    Q_OBJECT
public:
    explicit FullResolutionQueue(QObject* parent = nullptr);
    ~FullResolutionQueue() override;

    // A ticket stays wanted until the requester drops it.
    using Ticket = std::shared_ptr<std::atomic<bool>>;

    // Decodes the shot for `requester`; `done` runs on the GUI thread with the upright picture, null when
    // none could be made.
    Ticket request(const SelvoKit::Shot& shot, QObject* requester, std::function<void(QImage)> done);

    int started() const { return startedCount.load(); }

    static FullResolutionQueue& shared();

private:
    QThreadPool pool;
    std::atomic<int> startedCount{0};
};

} // namespace SelvoApp
