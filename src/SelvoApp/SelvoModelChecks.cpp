// The checks pass: sharpness, faces and eyes of every shot without a stored result, in the background.
#include "SelvoApp/SelvoModel.h"

#include "SelvoApp/Delivery.h"

#include "SelvoKit/AssessmentStore.h"
#include "SelvoKit/Assessor.h"

#include <algorithm>
#include <mutex>

namespace SelvoApp {
namespace {

constexpr std::size_t checkWorkers = 4;
constexpr std::size_t checksProgressStep = 10;
constexpr double softFraction = 0.1;

} // namespace

// The store holds the folder's stored results, read by the scan.
void SelvoModel::runChecks(const Ticket& folderWork, std::vector<std::vector<std::string>> groups,
                           std::shared_ptr<SelvoKit::AssessmentStore> store) {
    if (!folder_) return;
    Shots pending;
    for (const auto& shot : shots_) {
        if (!(*store)[shot.id]) pending.push_back(shot);
    }
    const std::size_t total = shots_.size();
    const std::size_t done = total - pending.size();
    assign(checking_, true, &SelvoModel::checkingChanged);
    assign(checked_, static_cast<int>(done), &SelvoModel::checkedChanged);
    publishChecks(store->results(), groups);

    services_.tasks->detach(TaskRunner::Priority::utility, [delivery = delivery_, tasks = services_.tasks.get(),
                                                            previews = previews_, store, pending = std::move(pending),
                                                            total, done, folderWork, groups = std::move(groups)] {
        std::mutex lock;
        std::size_t next = 0;
        std::size_t finished = 0;
        tasks->runWorkers(checkWorkers, [&] {
            // Only the model's end stops the pass early (the application quits): what was checked is still saved.
            while (delivery->modelExists()) {
                std::size_t i = 0;
                {
                    std::lock_guard guard(lock);
                    if (next >= pending.size()) return;
                    i = next++;
                }
                const auto& shot = pending[i];
                const auto preview = previews->preview(shot, SelvoKit::Assessor::workingPixels);
                if (!preview) continue; // tried again at the next open
                const auto assessment = SelvoKit::Assessor::assess(*preview->image, preview->orientation, [&] {
                    return previews->preview(shot, SelvoKit::Assessor::facePixels);
                });
                store->set(assessment, shot.id);
                std::size_t n = 0;
                {
                    std::lock_guard guard(lock);
                    n = ++finished;
                }
                if (n % checksProgressStep != 0) continue;
                delivery->post(folderWork, [snapshot = store->results(), groups, count = done + n](SelvoModel& model) {
                    // Posts from several workers may arrive out of order; the count never goes back.
                    model.assign(model.checked_, std::max(model.checked_, static_cast<int>(count)),
                                 &SelvoModel::checkedChanged);
                    model.publishChecks(snapshot, groups);
                });
            }
        });
        store->save(); // also when the folder was closed or replaced meanwhile; a failed save is ignored
        delivery->post(folderWork, [results = store->results(), groups, total](SelvoModel& model) {
            model.assign(model.checked_, static_cast<int>(total), &SelvoModel::checkedChanged);
            model.assign(model.checking_, false, &SelvoModel::checkingChanged);
            model.publishChecks(results, groups);
        });
    });
}

// Verdicts and counts use only results of shots in the current list.
void SelvoModel::publishChecks(const SelvoKit::AssessmentMap& results,
                               const std::vector<std::vector<std::string>>& groups) {
    SelvoKit::AssessmentMap current;
    for (const auto& shot : shots_) {
        if (const auto found = results.find(shot.id); found != results.end()) current.insert(*found);
    }
    assign(soft_, SelvoKit::Assessor::soft(current, softFraction), &SelvoModel::softChanged);
    assign(bestOfBurst_, SelvoKit::Assessor::bestOfBursts(groups, current), &SelvoModel::bestOfBurstChanged);
    assign(assessments_, std::move(current), &SelvoModel::assessmentsChanged);
}

} // namespace SelvoApp
