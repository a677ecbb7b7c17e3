#pragma once

#include "ModelSupport/FakeAITransport.h"
#include "SelvoApp/SelvoServices.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ModelSupport {

// Runs the model's background work on the test's thread, one detached task at a time, when the test says so.
// Loops and workers run one after another inside the task that starts them; saves run at once.
class SteppedTaskRunner final : public SelvoApp::TaskRunner {
public:
    void detach(Priority priority, std::function<void()> task) override;
    void concurrentPerform(std::size_t count, const std::function<void(std::size_t)>& body) override;
    void runWorkers(std::size_t workers, const std::function<void()>& worker) override;
    void prefetch(std::function<void()> job) override;
    void save(std::function<void()> job) override {
        ++savesRun;
        job();
    }

    // Runs the oldest waiting task; false when none waits.
    bool runNext();
    // Runs the task that was started last; false when none waits.
    bool runNewest();
    // Runs tasks until none waits, also those that running ones start.
    void runAll();
    // Runs tasks and the results they post to the GUI thread, and the work those start, until none is left.
    void settle();
    // Runs the waiting prefetch jobs.
    void runPrefetches();

    std::size_t waitingTasks() const { return tasks.size(); }
    std::size_t waitingPrefetches() const { return prefetches.size(); }
    const std::vector<Priority>& priorities() const { return startedPriorities; }
    std::size_t lastWorkerCount() const { return workerCount; }
    std::size_t saves() const { return savesRun; }

private:
    bool runWaiting(bool oldest);

    std::deque<std::function<void()>> tasks;
    std::deque<std::function<void()>> prefetches;
    std::vector<Priority> startedPriorities;
    std::size_t workerCount = 0;
    std::size_t savesRun = 0;
};

// Runs scheduled actions when the test moves time on.
class FakeScheduler final : public SelvoApp::Scheduler {
public:
    void after(std::chrono::milliseconds delay, std::function<void()> action) override;
    // Moves time on and runs every action that has come due, in order of their times.
    void advance(std::chrono::milliseconds by);

private:
    struct Scheduled {
        std::chrono::milliseconds due;
        std::function<void()> action;
    };
    std::chrono::milliseconds now{0};
    std::vector<Scheduled> scheduled;
};

// Answers every folder request with `answer` and every save request with `saveAnswer`, and keeps the requests.
class FakeFolderChooser final : public SelvoApp::FolderChooser {
public:
    std::optional<std::filesystem::path> chooseFolder(const Request& request) override;
    std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request) override;

    std::optional<std::filesystem::path> answer;
    std::vector<Request> requests;
    std::optional<std::filesystem::path> saveAnswer;
    std::vector<SaveRequest> saveRequests;
};

// Volumes as a test mounts them: each root folder lexically holds its volume's files.
class FakeVolumes {
public:
    void mount(const std::string& uuid, const std::filesystem::path& root) { roots[uuid] = root; }
    void unmount(const std::string& uuid) { roots.erase(uuid); }
    SelvoApp::Volumes volumes() const;

private:
    std::map<std::string, std::filesystem::path> roots;
};

// Services for a model under test: defaults in memory (with `arguments` on top), catalogs in `catalogs`,
// the fakes above (no volume mounted at first), no mount watcher, not sandboxed, an AI service in process, and
// a count of the times the Settings window was asked for.
struct FakeServices {
    explicit FakeServices(const std::filesystem::path& catalogs, const std::vector<std::string>& arguments = {});

    std::shared_ptr<SteppedTaskRunner> tasks = std::make_shared<SteppedTaskRunner>();
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    std::shared_ptr<FakeFolderChooser> chooser = std::make_shared<FakeFolderChooser>();
    std::shared_ptr<FakeVolumes> volumes = std::make_shared<FakeVolumes>();
    std::shared_ptr<FakeAITransport> ai = std::make_shared<FakeAITransport>();
    std::shared_ptr<int> settingsShown = std::make_shared<int>(0);
    SelvoApp::SelvoServices services;
};

} // namespace ModelSupport
