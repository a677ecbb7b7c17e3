/*
 * Decodes run on a private two-thread pool, and each picture returns through a call queued to this
 * object's own thread. A ticket starts true; storing false in it ends the job at its next check:
 * before decoding, after decoding or just before `done`.
 */
#include "SelvoApp/Views/FullResolutionQueue.h"

#include "SelvoApp/Views/PreviewImage.h"
#include "SelvoKit/PreviewLoader.h"

#include <QCoreApplication>
#include <QPointer>

namespace SelvoApp {

FullResolutionQueue::FullResolutionQueue(QObject* parent) : QObject(parent) { pool.setMaxThreadCount(2); }

FullResolutionQueue::~FullResolutionQueue() {
    // Waiting jobs are discarded first, then running ones are waited for, because they still use
    // `this` and its counter.
    pool.clear();
    pool.waitForDone();
}

FullResolutionQueue& FullResolutionQueue::shared() {
    static auto* queue = new FullResolutionQueue(QCoreApplication::instance());
    return *queue;
}

FullResolutionQueue::Ticket FullResolutionQueue::request(const SelvoKit::Shot& shot, QObject* requester,
                                                         std::function<void(QImage)> done) {
    auto ticket = std::make_shared<std::atomic<bool>>(true);
    QPointer<QObject> target(requester);
    pool.start([this, shot, ticket, target, done = std::move(done)] {
        if (!ticket->load()) return;
        ++startedCount;
        const auto preview = SelvoKit::PreviewLoader::fullResolution(shot);
        QImage picture;
        // A failed decode leaves the picture null, and `done` still runs with it.
        if (preview) picture = PreviewImage::wrap(preview->image);
        if (!ticket->load()) return;
        QMetaObject::invokeMethod(
            this,
            [ticket, target, done, picture] {
                if (target && ticket->load()) done(picture);
            },
            Qt::QueuedConnection);
    });
    return ticket;
}

} // namespace SelvoApp
