#include "ModelSupport/FakeServices.h"

#include <QCoreApplication>

#include <algorithm>

namespace ModelSupport {

void SteppedTaskRunner::detach(Priority priority, std::function<void()> task) {
    startedPriorities.push_back(priority);
    tasks.push_back(std::move(task));
}

// Runs the indexes one after another in rising order, so results do not depend on thread timing.
void SteppedTaskRunner::concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) {
    for (std::size_t i = 0; i < count; ++i) body(i);
}

void SteppedTaskRunner::runWorkers(std::size_t workers, const std::function<void()>& worker) {
    workerCount = workers;
    for (std::size_t i = 0; i < workers; ++i) worker();
}

void SteppedTaskRunner::prefetch(std::function<void()> job) { prefetches.push_back(std::move(job)); }

bool SteppedTaskRunner::runNext() { return runWaiting(true); }

bool SteppedTaskRunner::runNewest() { return runWaiting(false); }

bool SteppedTaskRunner::runWaiting(bool oldest) {
    if (tasks.empty()) return false;
    // Taken off the queue before it runs, because a task may detach others and change the queue.
    auto task = std::move(oldest ? tasks.front() : tasks.back());
    if (oldest) tasks.pop_front(); else tasks.pop_back();
    task();
    return true;
}

void SteppedTaskRunner::runAll() {
    while (runNext()) {
    }
}

void SteppedTaskRunner::settle() {
    // Tasks can post events and events can detach tasks, so both are repeated until no task waits.
    // Events are processed at least once, even with no task. Prefetches are left alone.
    do {
        runAll();
        QCoreApplication::processEvents();
    } while (waitingTasks() > 0);
}

void SteppedTaskRunner::runPrefetches() {
    while (!prefetches.empty()) {
        auto job = std::move(prefetches.front());
        prefetches.pop_front();
        job();
    }
}

void FakeScheduler::after(std::chrono::milliseconds delay, std::function<void()> action) {
    scheduled.push_back({now + delay, std::move(action)});
}

void FakeScheduler::advance(std::chrono::milliseconds by) {
    const auto until = now + by;
    for (;;) {
        // Of actions due at the same time, the one nearest the front is found first.
        const auto next = std::min_element(scheduled.begin(), scheduled.end(),
                                           [](const auto& a, const auto& b) { return a.due < b.due; });
        if (next == scheduled.end() || next->due > until) break;
        // The clock stands at the action's own due time while it runs. When advancing by 100 ms,
        // an action due at 30 that schedules another 50 ms later has it run at 80, within the same
        // call.
        now = next->due;
        auto action = std::move(next->action);
        // Erased before the call, since the action may schedule more and make the iterator
        // invalid.
        scheduled.erase(next);
        action();
    }
    now = until;
}

std::optional<std::filesystem::path> FakeFolderChooser::chooseFolder(const Request& request) {
    requests.push_back(request);
    return answer;
}

std::optional<std::filesystem::path> FakeFolderChooser::chooseSaveLocation(const SaveRequest& request) {
    saveRequests.push_back(request);
    return saveAnswer;
}

SelvoApp::Volumes FakeVolumes::volumes() const {
    // Both functions read the roots when called, so later changes to the table are seen; this
    // object must outlive them.
    return {
        .volumeOf = [this](const std::filesystem::path& path) -> std::optional<SelvoKit::Volume> {
            std::optional<SelvoKit::Volume> found;
            for (const auto& [uuid, root] : roots) {
                const auto relative = path.lexically_relative(root);
                // A path outside the root starts with "..", while the root itself gives "." and
                // counts as inside.
                const bool inside = !relative.empty() && *relative.begin() != "..";
                // The longest root wins: with /media and /media/Card, a file in /media/Card
                // belongs to the second.
                if (inside && (!found || root.string().size() > found->root->string().size()))
                    found = SelvoKit::Volume{uuid, root};
            }
            return found;
        },
        .mountPoint = [this](const std::string& uuid) -> std::optional<std::filesystem::path> {
            const auto found = roots.find(uuid);
            if (found == roots.end()) return std::nullopt;
            return found->second;
        },
    };
}

FakeServices::FakeServices(const std::filesystem::path& catalogs, const std::vector<std::string>& arguments)
    : services{
          .defaults = std::make_shared<SelvoApp::UserDefaults>(arguments),
          .catalogDirectory = catalogs,
          .folderChooser = chooser,
          .scheduler = scheduler,
          .tasks = tasks,
          .mountWatcher = nullptr,
          .volumes = volumes->volumes(),
          .sandboxed = false,
          .showSettings = [shown = settingsShown] { ++*shown; },
          .aiTransport = ai,
          .handoffReadBack = {},
          .lightroomPlugin = std::nullopt,
      } {}

} // namespace ModelSupport
