// A bulk command that picks 500 shots of a folder whose catalog holds 20,000 ratings, from the call until the
// catalog file on disk holds the picks. Peer: a rewrite of the whole file for every changed shot, the way each
// change was saved on its own before. Target: under 0.5 s. The store folder may be given as the first argument.

#include "BenchFolder.h"

#include "support/TempDir.h"

#include "SelvoKit/Catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    TestSupport::TempDir temporary;
    const std::filesystem::path catalogs = argc > 1 ? std::filesystem::path(argv[1]) : temporary / "Catalogs";
    const auto shoot = temporary / "Shoot";
    std::filesystem::create_directories(shoot);

    constexpr int rated = 20000;
    constexpr int bulk = 500;
    SelvoApp::Shots shots;
    SelvoKit::RatingsMap ratings;
    std::vector<SelvoApp::SelvoModel::ShotReason> picks;
    for (int i = 0; i < rated; ++i) {
        const std::string id = "DCIM/" + std::to_string(100 + i / 500) + "CANON/IMG_" + std::to_string(10000 + i);
        shots.emplace_back(id, std::vector<std::filesystem::path>{shoot / (id + ".JPG")});
        ratings.emplace(id, SelvoKit::Rating{i % 5 + 1, SelvoKit::Rating::Flag::none, SelvoKit::Rating::Label::red});
        if (i % (rated / bulk) == 0) picks.push_back({id, "sharp"});
    }
    SelvoKit::Catalog(shoot, catalogs).adopt(ratings);

    SelvoApp::SelvoModel model(Bench::services(catalogs));
    Bench::openAndSettle(model, shoot); // an empty folder; its catalog holds the ratings
    model.setShots(shots);
    model.setAIPicks(picks);

    QElapsedTimer timer;
    timer.start();
    model.pickAIPicks();
    Bench::waitUntil([&] { return !model.catalog()->hasUnsavedChanges(); });
    const double bulkMs = timer.nsecsElapsed() / 1e6;
    const auto onDisk = SelvoKit::Catalog(shoot, catalogs).ratings();
    const bool picked = onDisk.at(picks.back().shotID).flag == SelvoKit::Rating::Flag::pick;

    // The peer: one whole rewrite per changed shot, measured over a tenth of them.
    SelvoKit::Catalog peer(temporary / "Peer", catalogs);
    peer.adopt(ratings);
    timer.restart();
    for (int i = 0; i < bulk / 10; ++i)
        peer.set({1, SelvoKit::Rating::Flag::pick, SelvoKit::Rating::Label::red}, picks[std::size_t(i)].shotID);
    const double peerMs = timer.nsecsElapsed() / 1e6 * 10;

    std::printf("bulk pick of %d shots with %zu ratings in %s: on disk after %.1f ms%s; a rewrite per shot: %.0f ms "
                "(%.0f× as long) (target: under 500 ms)\n",
                bulk, onDisk.size(), catalogs.c_str(), bulkMs, picked ? "" : ", picks missing", peerMs,
                peerMs / bulkMs);
    return bulkMs < 500 && picked && !model.catalogWarning() ? 0 : 1;
}
