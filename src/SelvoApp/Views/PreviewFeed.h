#pragma once

#include "SelvoApp/TaskRunner.h"
#include "SelvoKit/PreviewLoader.h"
#include "SelvoKit/Shot.h"

#include <QImage>
#include <QObject>

#include <memory>
#include <optional>

namespace SelvoApp {

// A preview ready for drawing: the engine's bitmap wrapped without a copy, and its orientation.
struct ShownPreview {
    QImage image;
    int orientation = 1;
};

// Hands previews to the views: a cache lookup on the GUI thread, else a decode on the task runner whose result
// comes back to the GUI thread tagged with its load key ("id|pixels"). Newer requests are decoded first; a key
// already on its way is not asked twice; a decode every requester has cancelled before it starts is dropped.
class PreviewFeed final : public QObject {
    Q_OBJECT
public:
    // The one size of the grid's, the filmstrip's and the navigator's pictures, so they share cached previews.
    static constexpr int thumbnailPixels = 400;

    PreviewFeed(std::shared_ptr<SelvoKit::PreviewLoader> loader, std::shared_ptr<TaskRunner> tasks,
                QObject* parent = nullptr);
    ~PreviewFeed() override;

    static QString key(const SelvoKit::Shot& shot, int maxPixels);

    std::optional<ShownPreview> cached(const SelvoKit::Shot& shot, int maxPixels) const;
    // Asks for a decode, answered by `ready`; cancelling the ticket withdraws this request.
    Ticket request(const SelvoKit::Shot& shot, int maxPixels);

    // The runner the views' other background work goes to.
    TaskRunner& tasks() const { return *runner; }

    // Number of decodes started so far (never on the GUI thread).
    int decodesStarted() const;

signals:
    // `preview` is absent when none could be made.
    void ready(const QString& key, const std::optional<SelvoApp::ShownPreview>& preview);

private:
    struct Decodes;

    std::shared_ptr<TaskRunner> runner;
    std::shared_ptr<Decodes> decodes;
};

ShownPreview shown(const SelvoKit::ShotPreview& preview);

} // namespace SelvoApp
