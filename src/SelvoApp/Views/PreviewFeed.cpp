#include "SelvoApp/Views/PreviewFeed.h"

#include "SelvoApp/Views/PreviewImage.h"

#include <QThread>

namespace SelvoApp {

ShownPreview shown(const SelvoKit::ShotPreview& preview) {
    return {PreviewImage::wrap(preview.image), preview.orientation};
}

PreviewFeed::PreviewFeed(SelvoKit::PreviewLoader& previewLoader, QObject* parent)
    : QObject(parent), loader(previewLoader) {
    pool.setMaxThreadCount(qBound(2, QThread::idealThreadCount() / 2, 4));
}

PreviewFeed::~PreviewFeed() {
    {
        std::lock_guard guard(lock);
        pending.clear();
    }
    pool.waitForDone();
}

QString PreviewFeed::key(const SelvoKit::Shot& shot, int maxPixels) {
    return QString::fromStdString(shot.id) + QLatin1Char('|') + QString::number(maxPixels);
}

std::optional<ShownPreview> PreviewFeed::cached(const SelvoKit::Shot& shot, int maxPixels) const {
    const auto preview = loader.cached(shot, maxPixels);
    if (!preview) return std::nullopt;
    return shown(*preview);
}

void PreviewFeed::request(const SelvoKit::Shot& shot, int maxPixels) {
    const QString loadKey = key(shot, maxPixels);
    {
        std::lock_guard guard(lock);
        if (inFlight.contains(loadKey)) return;
        inFlight.insert(loadKey);
        pending.push_back({shot, maxPixels, loadKey});
    }
    pool.start([this] { runNewest(); });
}

int PreviewFeed::decodesStarted() const {
    std::lock_guard guard(lock);
    return started;
}

void PreviewFeed::runNewest() {
    Job job{SelvoKit::Shot("", {}), 0, {}};
    {
        std::lock_guard guard(lock);
        if (pending.empty()) return;
        job = std::move(pending.back());
        pending.pop_back();
        ++started;
    }
    const auto preview = loader.preview(job.shot, job.maxPixels);
    std::optional<ShownPreview> result;
    if (preview) result = shown(*preview);
    QMetaObject::invokeMethod(
        this,
        [this, key = job.key, result] {
            {
                std::lock_guard guard(lock);
                inFlight.remove(key);
            }
            emit ready(key, result);
        },
        Qt::QueuedConnection);
}

} // namespace SelvoApp
