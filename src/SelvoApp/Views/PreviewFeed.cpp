/*
 * Decodes previews on background tasks and delivers the results on the GUI thread. Each newly
 * queued job starts one task, but a task takes the newest job still wanted, which need not be the
 * one it was started for. The queue, the set of keys under way and the counter live in a shared
 * Decodes behind one lock, so tasks can finish after the feed is gone.
 */
#include "SelvoApp/Views/PreviewFeed.h"

#include "SelvoApp/BackgroundTask.h"
#include "SelvoApp/Views/PreviewImage.h"

#include <QSet>

#include <algorithm>
#include <mutex>
#include <vector>

namespace SelvoApp {

ShownPreview shown(const SelvoKit::ShotPreview& preview) {
    return {PreviewImage::wrap(preview.image), preview.orientation};
}

// The decodes asked for, shared with the runner's tasks, which may outlive the feed.
struct PreviewFeed::Decodes {
    struct Job {
        SelvoKit::Shot shot;
        int maxPixels;
        QString key;
        std::vector<Ticket> requests;

        // One requester that has not cancelled is enough to keep the job.
        bool wanted() const {
            return std::any_of(requests.begin(), requests.end(), [](const Ticket& t) { return !t.cancelled(); });
        }
    };

    explicit Decodes(std::shared_ptr<SelvoKit::PreviewLoader> loader) : loader(std::move(loader)) {}

    // The newest job still wanted; those passed on the way are dropped.
    std::optional<Job> takeNewest() {
        std::lock_guard guard(lock);
        while (!pending.empty()) {
            // The job is moved out of the queue so that decoding can run without the lock.
            Job job = std::move(pending.back());
            pending.pop_back();
            if (job.wanted()) {
                ++started;
                return job;
            }
            // A dropped key must leave the set, or later requests for it would count as being
            // decoded and never be queued.
            onTheirWay.remove(job.key);
        }
        return std::nullopt;
    }

    const std::shared_ptr<SelvoKit::PreviewLoader> loader;
    const Ticket feedAlive; // cancelled when the feed goes
    std::mutex lock;
    std::vector<Job> pending; // newest last
    QSet<QString> onTheirWay; // waiting or decoding
    int started = 0;
};

PreviewFeed::PreviewFeed(std::shared_ptr<SelvoKit::PreviewLoader> loader, std::shared_ptr<TaskRunner> tasks,
                         QObject* parent)
    : QObject(parent), runner(std::move(tasks)), decodes(std::make_shared<Decodes>(std::move(loader))) {}

// Posted results carry a plain pointer to the feed; cancelling this ticket keeps them from using
// it afterwards.
PreviewFeed::~PreviewFeed() { decodes->feedAlive.cancel(); }

QString PreviewFeed::key(const SelvoKit::Shot& shot, int maxPixels) {
    // Shot "a1" at 400 pixels gives "a1|400".
    return QString::fromStdString(shot.id) + QLatin1Char('|') + QString::number(maxPixels);
}

std::optional<ShownPreview> PreviewFeed::cached(const SelvoKit::Shot& shot, int maxPixels) const {
    const auto preview = decodes->loader->cached(shot, maxPixels);
    if (!preview) return std::nullopt;
    return shown(*preview);
}

Ticket PreviewFeed::request(const SelvoKit::Shot& shot, int maxPixels) {
    Ticket ticket;
    const QString loadKey = key(shot, maxPixels);
    {
        std::lock_guard guard(decodes->lock);
        auto& pending = decodes->pending;
        const auto waiting = std::find_if(pending.begin(), pending.end(),
                                          [&](const Decodes::Job& job) { return job.key == loadKey; });
        // Joining a waiting job starts no further task and leaves the job's place in the queue
        // unchanged.
        if (waiting != pending.end()) {
            waiting->requests.push_back(ticket);
            return ticket;
        }
        if (decodes->onTheirWay.contains(loadKey)) return ticket; // being decoded: its result comes to all
        decodes->onTheirWay.insert(loadKey);
        pending.push_back({shot, maxPixels, loadKey, {ticket}});
    }
    runner->start(TaskRunner::Priority::userInteractive, decodes->feedAlive, [decodes = decodes, feed = this] {
        const auto job = decodes->takeNewest();
        // Nothing is left when earlier tasks have already dropped cancelled jobs.
        if (!job) return;
        const auto preview = decodes->loader->preview(job->shot, job->maxPixels);
        std::optional<ShownPreview> result;
        // A failed decode is posted too, with an empty result, so its key is freed and the views
        // hear of it.
        if (preview) result = shown(*preview);
        // The feed exists while its ticket holds: it is cancelled on the GUI thread as the feed goes.
        BackgroundTask::post(decodes->feedAlive, [decodes, feed, key = job->key, result] {
            {
                // The lock is released before the signal goes out, because a slot may call
                // request, which takes the same non-recursive lock. The key is removed first so
                // that such a request can queue a new decode.
                std::lock_guard guard(decodes->lock);
                decodes->onTheirWay.remove(key);
            }
            emit feed->ready(key, result);
        });
    });
    return ticket;
}

int PreviewFeed::decodesStarted() const {
    std::lock_guard guard(decodes->lock);
    return decodes->started;
}

} // namespace SelvoApp
