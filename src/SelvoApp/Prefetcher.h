#pragma once

#include "SelvoApp/TaskRunner.h"

#include "SelvoKit/PreviewLoader.h"
#include "SelvoKit/Shot.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace SelvoApp {

// Warms the preview cache in the background; a request for a preview that is cached or already on its way
// is dropped.
class Prefetcher {
public:
    Prefetcher(std::shared_ptr<SelvoKit::PreviewLoader> previews, std::shared_ptr<TaskRunner> tasks);

    void request(const SelvoKit::Shot& shot, int maxPixels);

private:
    struct Pending {
        std::mutex lock;
        std::unordered_set<std::string> keys;
    };

    std::shared_ptr<SelvoKit::PreviewLoader> previews;
    std::shared_ptr<TaskRunner> tasks;
    std::shared_ptr<Pending> pending = std::make_shared<Pending>();
};

} // namespace SelvoApp
