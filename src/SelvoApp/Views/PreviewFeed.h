#pragma once

#include "SelvoKit/PreviewLoader.h"
#include "SelvoKit/Shot.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <deque>
#include <mutex>
#include <optional>

namespace SelvoApp {

// A preview ready for drawing: the engine's bitmap wrapped without a copy, and its orientation.
struct ShownPreview {
    QImage image;
    int orientation = 1;
};

// Hands previews to the views: a cache lookup on the GUI thread, else a decode on background threads whose
// result comes back to the GUI thread tagged with its load key ("id|pixels"). Newer requests are decoded first;
// a key already on its way is not asked twice.
class PreviewFeed final : public QObject {
    Q_OBJECT
public:
    // The one size of the grid's, the filmstrip's and the navigator's pictures, so they share cached previews.
    static constexpr int thumbnailPixels = 400;

    explicit PreviewFeed(SelvoKit::PreviewLoader& loader, QObject* parent = nullptr);
    ~PreviewFeed() override;

    static QString key(const SelvoKit::Shot& shot, int maxPixels);

    std::optional<ShownPreview> cached(const SelvoKit::Shot& shot, int maxPixels) const;
    void request(const SelvoKit::Shot& shot, int maxPixels);

    // Number of decodes started so far (never on the GUI thread).
    int decodesStarted() const;

signals:
    // `preview` is absent when none could be made.
    void ready(const QString& key, const std::optional<SelvoApp::ShownPreview>& preview);

private:
    struct Job {
        SelvoKit::Shot shot;
        int maxPixels;
        QString key;
    };

    void runNewest();

    SelvoKit::PreviewLoader& loader;
    mutable std::mutex lock;
    std::deque<Job> pending;
    QSet<QString> inFlight;
    int started = 0;
    QThreadPool pool;
};

ShownPreview shown(const SelvoKit::ShotPreview& preview);

} // namespace SelvoApp
