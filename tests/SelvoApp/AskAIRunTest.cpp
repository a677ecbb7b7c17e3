/*
 * Tests AI runs started through the model, with a fake AI service in place of the network. askAI
 * only queues a run: nothing of it happens until the task runner is settled, so a test can look at
 * the model or change it in between. Results are checked from two sides, the picks the model keeps
 * and what the watcher's callbacks collected, because the two can differ. The last test swaps in a
 * runner with real threads, since stopping a transfer under way needs a second thread.
 */
#include "SelvoApp/AskAIRun.h"
#include "SelvoApp/SelvoModel.h"
#include "SelvoApp/ThreadPoolTaskRunner.h"

#include "ModelSupport/FakeServices.h"
#include "ModelSupport/PhotoFolder.h"
#include "support/TempDir.h"

#include <QTest>

#include <chrono>

using SelvoApp::AIPicks;
using SelvoApp::AskAIOutcome;
using SelvoApp::SelvoModel;
using SelvoKit::AIProvider;

namespace {

// A model with a folder of four photos open; its AI runs go to the fake service.
struct Fixture {
    // Settles after opening, so the folder scan is done and model.shots() holds the four photos
    // before a test asks about them.
    Fixture() {
        for (const char* name : {"A1.jpg", "A2.jpg", "A3.jpg", "A4.jpg"}) photos.jpeg(name);
        model.open(photos.path());
        settle();
    }

    void settle() { fakes.tasks->settle(); }

    SelvoKit::AIClient client() const {
        SelvoKit::AIClient made(AIProvider::anthropic, "test-model", "sk-test");
        // The session is replaced before the client is used, which sends its requests to the fake
        // service.
        made.session = fakes.ai;
        return made;
    }

    // Starts a run over every shot, watched by `watcher` (a fresh ticket when none is given).
    void ask(int count, SelvoApp::Ticket ticket = {}) {
        // The callbacks capture this fixture, so it has to stay where it is until the run has
        // settled.
        model.askAI({client(), model.shots(), "The best ones.", count},
                    {ticket, [this](const std::string& text) { progress.push_back(text); },
                     [this](const AskAIOutcome& outcome) { outcomes.push_back(outcome); }});
    }

    // The order of these members matters: the services need the catalogs folder and the model
    // needs the services. Destruction goes the other way, so the model ends before the services it
    // uses.
    TestSupport::TempDir catalogs;
    ModelSupport::FakeServices fakes{catalogs.path()};
    SelvoModel model{fakes.services};
    ModelSupport::PhotoFolder photos;
    std::vector<std::string> progress;
    std::vector<AskAIOutcome> outcomes;
};

} // namespace

class AskAIRunTest : public QObject {
    Q_OBJECT
private slots:
    // The service knows the photos as P1, P2 and so on, in the order of the shots, and the run
    // turns these back into shot IDs: the pick with the reason for P2 arrives as A2.
    void picksReplaceTheAIPicksAndReachTheWatcher() {
        Fixture fixture;
        fixture.model.setAIPicks({{"A4", "from before"}});
        fixture.fakes.ai->pickFirst(2);
        fixture.ask(2);
        QCOMPARE(fixture.model.aiPicks(), (AIPicks{{"A4", "from before"}})); // nothing before the run has run
        fixture.settle();
        QCOMPARE(fixture.model.aiPicks(), (AIPicks{{"A1", "Reason for P1"}, {"A2", "Reason for P2"}}));
        QCOMPARE(fixture.progress, std::vector<std::string>{"Looking at 4 photos…"});
        QCOMPARE(fixture.outcomes.size(), 1u);
        QCOMPARE(fixture.outcomes[0].error, std::nullopt);
        QCOMPARE(fixture.outcomes[0].picks.size(), 2u);
        QCOMPARE(fixture.outcomes[0].picks[1].shotID, std::string("A2"));
        // All four photos go out in a single request.
        QCOMPARE(fixture.fakes.ai->sent().size(), 1u);
        QCOMPARE(fixture.fakes.ai->sent()[0].asked, 2);
    }

    // An answer without picks is a success, not a failure: it replaces the earlier picks with none
    // and reports no error.
    void anAnswerWithoutPicksEmptiesThem() {
        Fixture fixture;
        fixture.model.setAIPicks({{"A4", "from before"}});
        fixture.fakes.ai->pickFirst(0);
        fixture.ask(3);
        fixture.settle();
        QVERIFY(fixture.model.aiPicks().empty());
        QCOMPARE(fixture.outcomes.size(), 1u);
        QVERIFY(fixture.outcomes[0].picks.empty());
        QCOMPARE(fixture.outcomes[0].error, std::nullopt);
    }

    void failuresKeepTheEarlierPicks_data() {
        QTest::addColumn<bool>("previewable");
        QTest::addColumn<QString>("message");
        QTest::newRow("rate limit") << true
                                    << "The AI service says you've hit a rate or spending limit. Try again in a "
                                       "minute, or check your account.";
        QTest::newRow("no previews") << false << "None of these photos could be previewed.";
    }
    void failuresKeepTheEarlierPicks() {
        QFETCH(bool, previewable);
        QFETCH(QString, message);
        Fixture fixture;
        fixture.model.setAIPicks({{"A4", "from before"}});
        // The service is set to fail in both rows. In the second no request is sent, so the
        // message there comes from the missing previews and not from the 429.
        fixture.fakes.ai->fail(429, R"({"error":"slow down"})");
        if (!previewable) {
            // Overwritten after the scan: the model still lists the shots, but no preview can be
            // made of them.
            for (const auto& shot : fixture.model.shots()) fixture.photos.write(shot.id + ".jpg", "not a picture");
        }
        fixture.ask(2);
        fixture.settle();
        QCOMPARE(fixture.model.aiPicks(), (AIPicks{{"A4", "from before"}}));
        QCOMPARE(fixture.outcomes.size(), 1u);
        QCOMPARE(QString::fromStdString(fixture.outcomes[0].error.value_or("")), message);
        QCOMPARE(fixture.fakes.ai->sent().size(), previewable ? 1u : 0u);
    }

    void aRunWhoseWatcherLeftStillDeliversItsPicks() {
        Fixture fixture;
        SelvoApp::Ticket watching;
        // The run gets a copy of the ticket, and cancelling `watching` still reaches it, so copies
        // share one state.
        fixture.ask(1, watching);
        watching.cancel(); // the sheet closed
        fixture.settle();
        QCOMPARE(fixture.model.aiPicks(), (AIPicks{{"A1", "Reason for P1"}}));
        QVERIFY(fixture.progress.empty());
        QVERIFY(fixture.outcomes.empty());
    }

    void picksOfAFolderNoLongerOpenAreDropped_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("closed") << "close";
        QTest::newRow("another opened") << "other";
        QTest::newRow("opened again") << "again";
    }
    void picksOfAFolderNoLongerOpenAreDropped() {
        QFETCH(QString, change);
        Fixture fixture;
        ModelSupport::PhotoFolder other;
        // Comparing shot IDs alone would put a pick meant for the first folder on this photo.
        other.jpeg("A1.jpg"); // the same id in another folder
        fixture.ask(2);
        if (change == "close") fixture.model.close();
        if (change == "other") fixture.model.open(other.path());
        // The path is the same as before, so a run must be tied to one opening of a folder and not
        // to its path.
        if (change == "again") fixture.model.open(fixture.photos.path());
        fixture.settle();
        QVERIFY(fixture.model.aiPicks().empty());
        QCOMPARE(fixture.outcomes.size(), 1u); // a sheet still watching goes back to its form
        QVERIFY(fixture.outcomes[0].picks.empty());
        QCOMPARE(fixture.outcomes[0].error, std::nullopt);
    }

    // The runs follow one another here: the second run's two picks replace the single pick of the
    // first instead of joining it.
    void theLastRunToFinishSetsThePicks() {
        Fixture fixture;
        fixture.fakes.ai->pickFirst(1);
        fixture.ask(1);
        fixture.settle();
        fixture.fakes.ai->pickFirst(2);
        fixture.ask(2);
        fixture.settle();
        QCOMPARE(fixture.model.aiPicks().size(), 2u);
    }

    void theModelsEndStopsATransferUnderWay() {
        const TestSupport::TempDir catalogs;
        ModelSupport::FakeServices fakes(catalogs.path());
        auto threads = std::make_shared<SelvoApp::ThreadPoolTaskRunner>();
        // Set before the model is built from these services, so its run goes to the pool.
        fakes.services.tasks = threads;
        ModelSupport::PhotoFolder photos;
        photos.jpeg("A1.jpg");
        // Keeps the request unanswered, so the run is still in its transfer when the model is
        // destroyed.
        fakes.ai->hold();
        bool watched = false;
        {
            SelvoModel model(fakes.services);
            model.setShots({SelvoKit::Shot("A1", {photos / "A1.jpg"})});
            SelvoKit::AIClient client(AIProvider::openai, "test-model", "sk-test");
            client.session = fakes.ai;
            model.askAI({client, model.shots(), "Any.", 1}, {{}, {}, [&](const AskAIOutcome&) { watched = true; }});
            // Without this wait the model could be gone before the transfer had begun, and there
            // would be nothing to stop.
            QVERIFY(fakes.ai->waitForRequest());
        }
        const auto start = std::chrono::steady_clock::now();
        // The runner is shared, so this pointer and `threads` must both be dropped before its
        // destructor can run.
        fakes.services.tasks.reset();
        threads.reset(); // waits for the run
        QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(5));
        QVERIFY(fakes.ai->sawStop());
        // Runs whatever was posted to this thread. Otherwise `watched` could be false only because
        // a delivery was still waiting.
        QCoreApplication::processEvents();
        QVERIFY(!watched);
    }
};

QTEST_MAIN(AskAIRunTest)
#include "AskAIRunTest.moc"
