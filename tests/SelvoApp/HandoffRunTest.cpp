/*
 * Runs hand-offs on a card of test photos and compares what they leave behind: the report lines,
 * the failure, the recorded moves, the files on disk and the shots the model lists. A Run sets up
 * the card, a destination and a sidecar folder; starting it only queues the work, so results are
 * read after the card has settled. Expected files are written as sums and differences of sets of
 * names, starting from the card's files before the run. The last test needs no card and checks the
 * wording of the report lines alone.
 */
#include "SelvoApp/HandoffReport.h"
#include "SelvoApp/HandoffRun.h"

#include "ModelSupport/HandoffCard.h"
#include "support/PermissionsEnforced.h"
#include "support/ScratchVolume.h"

#include "SelvoKit/HandoffFailure.h"

#include <QSignalSpy>
#include <QTest>

using ModelSupport::exifTags;
using ModelSupport::filesBelow;
using ModelSupport::HandoffCard;
using SelvoApp::HandoffOptions;
using SelvoApp::HandoffRun;
using SelvoKit::Rating;
namespace Handoff = SelvoKit::Handoff;
namespace Report = SelvoApp::HandoffReport;

namespace {

using Names = std::set<std::string>;
using Lines = std::vector<std::string>;

// Five shots: 1 has a RAW file, a JPEG and a sidecar from before the run, 2 and 3 have a RAW file
// and a JPEG, 4 is RAW alone and 5 is a JPEG alone. Many expectations below are counted from this
// set, so a name added here changes them too.
const Names cardFiles{"Day 1/IMG_0001.NEF", "Day 1/IMG_0001.JPG", "Day 1/IMG_0001.xmp", "Day 1/IMG_0002.NEF",
                      "Day 1/IMG_0002.JPG", "IMG_0003.NEF",       "IMG_0003.JPG",       "IMG_0004.NEF",
                      "IMG_0005.JPG"};
// The first number counts the photos marked, the second the files left out because of their names;
// with 0 left out the line has no second sentence.
const std::string flagsLine4 = Report::flags({4, 0});

// Takes the left set by value, so a shared constant such as cardFiles stays as it is. A name in
// both sets is kept once.
Names operator+(Names names, const Names& more) {
    names.insert(more.begin(), more.end());
    return names;
}

// A name that is not in the left set is passed over without an error. With + of the same
// precedence, a - b + c removes first and then adds.
Names operator-(Names names, const Names& less) {
    for (const auto& name : less) names.erase(name);
    return names;
}

// A case's name with what was found instead, for a failure's message.
std::string said(const char* name, const auto& found) {
    std::string text = std::string(name) + ":";
    // Text is put in whole, while a list or set has each element in brackets, as in "moving alone:
    // [a] [b]". An empty list leaves just the name and the colon, which tells that nothing was
    // found.
    if constexpr (std::is_convertible_v<decltype(found), std::string>) {
        text += " " + std::string(found);
    } else {
        for (const auto& each : found) text += " [" + std::string(each) + "]";
    }
    return text;
}

// A card with a run started on it and carried out, its destination and sidecar folder outside the card.
struct Run {
    // The read-back check goes in through the card's services, since the request has no place for
    // it. An empty one is what the tests pass that do not force a failed check.
    explicit Run(HandoffOptions options = {}, bool readOnly = false, SelvoKit::ReadBack readBack = {})
        : card([&readBack](SelvoApp::SelvoServices& services) { services.handoffReadBack = readBack; }),
          request{options, destination, sidecarFolder, readOnly} {
        // Both folders exist before the run, so a case that puts nothing there compares an empty
        // folder, not an absent one.
        std::filesystem::create_directories(destination);
        std::filesystem::create_directories(sidecarFolder);
    }

    // Returns as soon as the run is accepted or refused; an accepted run is still working until
    // the card settles.
    HandoffRun::Start start() { return card.model.handoff().start(request); }
    // A failed QCOMPARE returns from this function only: the test is marked as failed, but its
    // next lines still run.
    void carryOut() {
        QCOMPARE(start(), HandoffRun::Start::started);
        card.settle();
    }
    const HandoffRun& run() const { return card.model.handoff(); }

    // The order of these fields matters: the two folders are built from the card's path and the
    // request from the two folders, and members are initialised in the order they are declared.
    HandoffCard card;
    std::filesystem::path destination = card.elsewhere / "Backup";
    std::filesystem::path sidecarFolder = card.elsewhere / "Sidecars";
    // Read when the run starts, so a test may still change it after building the Run.
    HandoffRun::Request request;
};

// The first use's options changed.
HandoffOptions with(void (*change)(HandoffOptions&)) {
    // The change is a plain function pointer, so the lambdas passed here cannot capture anything.
    HandoffOptions options;
    change(options);
    return options;
}

// No option on but those the change switches on.
HandoffOptions only(void (*change)(HandoffOptions&)) {
    HandoffOptions options;
    // These two are on by default, as the first-use case shows. An option that becomes on by
    // default has to be switched off here as well, or the cases that test one step alone would run
    // it too.
    options.sidecars = options.lightroomFlags = false;
    change(options);
    return options;
}

} // namespace

// Each private slot is a test of its own. Those that need a card build a new Run, so none depends
// on the order in which they run.
class HandoffRunTest : public QObject {
    Q_OBJECT
private slots:
    // Each combination of options the run tells apart: its lines, the files it leaves, and the shots after it.
    void optionCombinations() {
        const std::vector<std::string> allShots{"Day 1/IMG_0001", "Day 1/IMG_0002", "IMG_0003", "IMG_0004", "IMG_0005"};
        // Shot 2 is the one reject; once its files are under Rejected, the model no longer lists
        // it.
        const std::vector<std::string> withoutReject{"Day 1/IMG_0001", "IMG_0003", "IMG_0004", "IMG_0005"};
        // Three sidecars are written but only two names are new, since IMG_0001.xmp was there
        // already. IMG_0004.NEF gets none.
        const Names inPlace = cardFiles + Names{"Day 1/IMG_0002.xmp", "IMG_0003.xmp", ".lumivex-selvo-flags.txt"};
        // A reject keeps its own folder below Rejected, so files of the same name from two folders
        // do not meet.
        const Names rejected{"Rejected/Day 1/IMG_0002.NEF", "Rejected/Day 1/IMG_0002.JPG", "Rejected/Day 1/IMG_0002.xmp"};
        // The sidecar is there to move only when the run wrote it first. The case that moves alone
        // therefore lists the NEF and the JPEG by themselves.
        const Names movedAway{"Day 1/IMG_0002.NEF", "Day 1/IMG_0002.JPG", "Day 1/IMG_0002.xmp"};
        // The picks are shots 1 and 5. Shot 1 brings three files with its sidecar and shot 5 one,
        // which gives the 4 in the report line.
        const Names copiedPicks{"Day 1/IMG_0001.NEF", "Day 1/IMG_0001.JPG", "Day 1/IMG_0001.xmp", "IMG_0005.JPG"};
        // The lines are compared in order, so they also fix the order of the steps: sidecars,
        // flags, copy, move. On a read-only card the copy comes first, because the sidecars and
        // flags then describe the copies. The copied counts include sidecars: "rated" takes 3
        // files of shot 1 and 2 of shot 3, so 5; all but the rejects adds one each for shots 4 and
        // 5, so 7.
        const struct {
            const char* name;
            HandoffOptions options;
            // Goes into the request only. The card's permissions are not changed, so an untouched
            // card shows that the run itself held back.
            bool readOnly;
            Lines lines;
            Names onCard;
            Names copied;      // at the destination
            Names besideCard;  // in the sidecar folder
            std::vector<std::string> shotsAfter;
        } cases[] = {
            {"first use: sidecars and the flags file in place",
             {},
             false,
             {Report::sidecars(3), flagsLine4},
             inPlace,
             {},
             {},
             allShots},
            {"every step, picks copied",
             with([](HandoffOptions& o) { o.copy = o.moveRejects = true; }),
             false,
             {Report::sidecars(3), flagsLine4, "Copied 4 files to Backup, each checked against the original.",
              "Moved 1 reject into the Rejected folder."},
             inPlace - movedAway + rejected,
             copiedPicks,
             {},
             withoutReject},
            {"copy of the rated: a rejected 3-star shot and a picked 0-star shot stay",
             only([](HandoffOptions& o) { o.copy = true, o.copyWhat = "rated"; }),
             false,
             {"Copied 5 files to Backup, each checked against the original."},
             cardFiles,
             {"Day 1/IMG_0001.NEF", "Day 1/IMG_0001.JPG", "Day 1/IMG_0001.xmp", "IMG_0003.NEF", "IMG_0003.JPG"},
             {},
             allShots},
            {"any other choice copies all but the rejects",
             only([](HandoffOptions& o) { o.copy = true, o.copyWhat = "everything"; }),
             false,
             {"Copied 7 files to Backup, each checked against the original."},
             cardFiles,
             {"Day 1/IMG_0001.NEF", "Day 1/IMG_0001.JPG", "Day 1/IMG_0001.xmp", "IMG_0003.NEF", "IMG_0003.JPG",
              "IMG_0004.NEF", "IMG_0005.JPG"},
             {},
             allShots},
            {"moving alone",
             only([](HandoffOptions& o) { o.moveRejects = true; }),
             false,
             {"Moved 1 reject into the Rejected folder."},
             cardFiles - Names{"Day 1/IMG_0002.NEF", "Day 1/IMG_0002.JPG"} +
                 Names{"Rejected/Day 1/IMG_0002.NEF", "Rejected/Day 1/IMG_0002.JPG"},
             {},
             {},
             withoutReject},
            {"the flags file alone",
             only([](HandoffOptions& o) { o.lightroomFlags = true; }),
             false,
             {flagsLine4},
             cardFiles + Names{".lumivex-selvo-flags.txt"},
             {},
             {},
             allShots},
            {"read-only card, copying: copy first, sidecars and flags of the copies beside them, nothing moved",
             with([](HandoffOptions& o) { o.copy = o.moveRejects = true; }),
             true,
             {"Copied 4 files to Backup, each checked against the original.",
              "Ratings written for 1 RAW file in Backup.", Report::flags({2, 0})},
             cardFiles,
             copiedPicks + Names{".lumivex-selvo-flags.txt"},
             {},
             allShots},
            {"read-only card, not copying: sidecars of every shot and the flags file into the sidecar folder",
             with([](HandoffOptions& o) { o.moveRejects = true; }),
             true,
             {"Ratings written for 3 RAW files in Sidecars.", flagsLine4},
             cardFiles,
             {},
             {"Day 1/IMG_0001.xmp", "Day 1/IMG_0002.xmp", "IMG_0003.xmp", ".lumivex-selvo-flags.txt"},
             allShots},
        };
        for (const auto& c : cases) {
            // A new card for each case, so no case finds files that an earlier one moved or wrote.
            Run run(c.options, c.readOnly);
            // Taken once the card is open and before the run starts, so that only openings caused
            // by the run are counted.
            const int generation = run.card.model.openGeneration();
            run.carryOut();
            QVERIFY2(!run.run().working(), c.name);
            // Checked before the report and the files, so that a run that failed shows its own
            // message first.
            QVERIFY2(!run.run().failure(), said(c.name, run.run().failure().value_or("")).c_str());
            QVERIFY2(run.run().report() == c.lines, said(c.name, run.run().report()).c_str());
            QVERIFY2(filesBelow(run.card.path()) == c.onCard,
                     said(c.name, filesBelow(run.card.path())).c_str());
            QVERIFY2(filesBelow(run.destination) == c.copied,
                     said(c.name, filesBelow(run.destination)).c_str());
            QVERIFY2(filesBelow(run.sidecarFolder) == c.besideCard,
                     said(c.name, filesBelow(run.sidecarFolder)).c_str());
            QVERIFY2(run.card.shotIDs() == c.shotsAfter, said(c.name, run.card.shotIDs()).c_str());
            // Moving files makes the listed shots out of date, so the folder is opened again
            // exactly once after a move. Sidecars, flags and copies must not cause an opening.
            const bool moved = !run.run().lastMoves().empty();
            QVERIFY2(run.card.model.openGeneration() == generation + (moved ? 1 : 0), c.name);
        }
    }

    // The editor's sidecar takes the stars and the pick and keeps its own settings; the others are new.
    void sidecarsAsEditorsReadThem() {
        Run run;
        run.carryOut();
        // Exposure2012 is a setting of the editor's own, which the run has no value for; it shows
        // whether an existing sidecar was merged or overwritten.
        const std::vector<std::string> tags{"XMP-xmp:Rating", "XMP-xmp:Label", "XMP-crs:Exposure2012", "XMP-dc:Subject"};
        const auto picked = exifTags(run.card / "Day 1/IMG_0001.xmp", tags);
        QCOMPARE(picked.at("XMP-xmp:Rating"), std::string("3"));
        QCOMPARE(picked.at("XMP-crs:Exposure2012"), std::string("+0.50"));
        // The keywords come back as one text, so each is looked for inside it. "Wedding" was there
        // before the run and has to stay beside the added "Selvo Pick".
        QVERIFY(picked.at("XMP-dc:Subject").find("Wedding") != std::string::npos);
        QVERIFY(picked.at("XMP-dc:Subject").find("Selvo Pick") != std::string::npos);
        // Shot 3 had no sidecar, so its stars and colour label here come from the run alone.
        const auto red = exifTags(run.card / "IMG_0003.xmp", tags);
        QCOMPARE(red.at("XMP-xmp:Rating"), std::string("4"));
        QCOMPARE(red.at("XMP-xmp:Label"), std::string("Red"));
        QVERIFY(exifTags(run.card / "Day 1/IMG_0002.xmp", tags).at("XMP-dc:Subject").find("Selvo Reject") !=
                std::string::npos);
    }

    void theCopysProgressReachesTheRunAsItGoes() {
        Run run(only([](HandoffOptions& o) { o.copy = true; }));
        // Connected before the run starts, because the signals come while the card settles.
        QSignalSpy progressed(&run.card.model.handoff(), &HandoffRun::progressed);
        run.carryOut();
        // How often progress is reported is left open; only that it comes at all, and that it ends
        // at 1.0, is fixed.
        QVERIFY(progressed.count() >= 1);
        QCOMPARE(run.run().progress(), 1.0);
    }

    void copyThatDoesNotVerifyKeepsTheEarlierLinesAndMovesNothing() {
        // The substituted read-back makes the check of the copies fail. Sidecars and flags come
        // before the copy, so their lines stay; moving comes after it, so the rejects are not
        // touched.
        Run run(with([](HandoffOptions& o) { o.copy = o.moveRejects = true; }), false,
                ModelSupport::failingReadBack());
        run.carryOut();
        const auto& failure = run.run().failure();
        QVERIFY(failure);
        // The files of the first pick are read back side by side: any of them may be found first.
        const bool named = *failure == Handoff::Failure::verifyFailed("IMG_0001.NEF").what() ||
                           *failure == Handoff::Failure::verifyFailed("IMG_0001.JPG").what() ||
                           *failure == Handoff::Failure::verifyFailed("IMG_0001.xmp").what();
        QVERIFY2(named, failure->c_str());
        QCOMPARE(run.run().report(), (Lines{Report::sidecars(3), flagsLine4}));
        QVERIFY(run.run().lastMoves().empty());
        QVERIFY(!std::filesystem::exists(run.card / "Rejected"));
        // Only names that start with a dot may be left at the destination, so nobody takes an
        // unchecked copy for a finished one. An empty destination passes as well.
        for (const auto& name : filesBelow(run.destination))
            QVERIFY2(std::filesystem::path(name).filename().string().starts_with("."), name.c_str());
    }

    void copyOntoAFullDriveSaysSoAndLeavesNoFileUnderItsName() {
        // 1 << 20 bytes is 1 MiB. The photo written below is 2 << 20 bytes, 2 MiB, so it cannot
        // fit even on the empty drive.
        TestSupport::ScratchVolume drive(1 << 20);
        if (!drive.mounted()) QSKIP("mounting a tmpfs needs root");
        Run run(with([](HandoffOptions& o) { o.copy = o.moveRejects = true; }));
        // Replaces the folder the Run made for itself; the run reads the destination only when
        // carryOut() starts it.
        run.request.destination = drive.path();
        run.card.card.write("Day 1/IMG_0001.NEF", std::string(2 << 20, 'r')); // larger than the drive
        run.carryOut();
        // The message names the file as the user knows it, under its final name, followed by the
        // system's own reason.
        QCOMPARE(run.run().failure().value_or(""),
                 "Couldn't write " + (drive.path() / "Day 1/IMG_0001.NEF").string() + ": No space left on device");
        // The sidecars and the flags file are on the card, not on the full drive, so both steps
        // were done before the copy failed.
        QCOMPARE(run.run().report(), (Lines{Report::sidecars(3), flagsLine4}));
        QVERIFY(!std::filesystem::exists(drive.path() / "Day 1/IMG_0001.NEF"));
        QVERIFY(!std::filesystem::exists(run.card / "Rejected"));
    }

    void rejectsPutBackAndTheFolderOpenedAgainAfterEach() {
        Run run(only([](HandoffOptions& o) { o.moveRejects = true; }));
        run.carryOut();
        QCOMPARE(run.run().lastMoves().size(), std::size_t(2)); // the NEF and the JPEG of one reject
        // Taken after the move's own opening, so the + 1 below stands for the put-back alone.
        const int generation = run.card.model.openGeneration();
        run.card.model.handoff().putBack();
        run.card.settle();
        // Putting back adds its line to the report of the run; it does not replace it.
        QCOMPARE(run.run().report(), (Lines{"Moved 1 reject into the Rejected folder.", "Rejects put back."}));
        // With every file back, no moves are left that could be put back a second time.
        QVERIFY(run.run().lastMoves().empty());
        QVERIFY(!run.run().failure());
        QCOMPARE(run.card.model.openGeneration(), generation + 1);
        QCOMPARE(filesBelow(run.card.path()), cardFiles);
        QCOMPARE(run.card.shotIDs().size(), std::size_t(5));
    }

    void aPutBackThatCannotReturnEveryRejectSaysHowMany() {
        Run run(only([](HandoffOptions& o) { o.moveRejects = true; }));
        // Now two shots are rejects, with three files between them: the NEF and JPEG of shot 2 and
        // the NEF of shot 4.
        run.card.rate("IMG_0004", {0, Rating::Flag::reject, Rating::Label::none});
        run.carryOut();
        QCOMPARE(run.run().report(), (Lines{"Moved 2 rejects into the Rejected folder."}));
        // Takes the old place of the JPEG. Putting back must not overwrite it, so the moved JPEG
        // has to stay in Rejected.
        run.card.card.write("Day 1/IMG_0002.JPG", "a new photo in its place");
        run.card.model.handoff().putBack();
        run.card.settle();
        // Shots are counted, not files. Two of the three files return, but shot 2 still lacks its
        // JPEG, so only shot 4 counts: 1 of 2.
        QCOMPARE(run.run().report().back(), std::string("1 of 2 rejects put back; the rest are still in the Rejected folder."));
        // Only the file that could not return stays recorded.
        QCOMPARE(run.run().lastMoves().size(), std::size_t(1));
        QCOMPARE(run.run().lastMoves().front().to, run.card / "Rejected/Day 1/IMG_0002.JPG");
        QVERIFY(std::filesystem::exists(run.card / "IMG_0004.NEF"));
    }

    void aMoveThatStopsPartWayCanBePutBack() {
        Run run(only([](HandoffOptions& o) { o.moveRejects = true; }));
        // The name sorts before "Day 1/", so this reject is moved before the one that will fail.
        // The folder is opened again because the new file is not among the shots already listed.
        QVERIFY(run.card.card.cameraRaw("A_0000.NEF", {"-Make=Nikon"}));
        run.card.model.open(run.card.path());
        run.card.settle();
        run.card.rate("A_0000", {0, Rating::Flag::reject, Rating::Label::none});
        // A file of this name stops the run from making the folder Rejected/Day 1 for shot 2,
        // while A_0000.NEF goes straight into Rejected and gets through.
        run.card.card.write("Rejected/Day 1", "a file where a folder must go");
        const int generation = run.card.model.openGeneration();
        run.carryOut();
        const auto failure = run.run().failure().value_or("");
        // Only the start and the end of the message are compared; the reason between them is left
        // open.
        QVERIFY2(failure.starts_with("Couldn't create the folder " + (run.card / "Rejected/Day 1").string()),
                 failure.c_str());
        QVERIFY2(failure.ends_with(" 1 reject was moved into the Rejected folder before it stopped."), failure.c_str());
        // The count of a move that stopped is in the failure, not in the report, which keeps lines
        // of finished steps only.
        QVERIFY(run.run().report().empty());
        QCOMPARE(run.run().lastMoves().size(), std::size_t(1));
        // One file did move, so the folder is opened again although the run failed.
        QCOMPARE(run.card.model.openGeneration(), generation + 1);
        QCOMPARE(run.card.shotIDs().front(), std::string("Day 1/IMG_0001"));

        run.card.model.handoff().putBack();
        run.card.settle();
        QCOMPARE(run.run().report(), (Lines{"Rejects put back."}));
        // A put-back that succeeds also clears the failure of the run before it.
        QVERIFY(!run.run().failure());
        QVERIFY(std::filesystem::exists(run.card / "A_0000.NEF"));
        QCOMPARE(run.card.shotIDs().front(), std::string("A_0000"));
    }

    // The run owns what it works on: it ends as it would, and a folder the user has left is not opened again.
    void aRunWhoseFolderWasLeftEndsWithoutOpeningItAgain() {
        Run run(only([](HandoffOptions& o) { o.moveRejects = true; }));
        // Started without settling, so the run stays at work while the next lines try a second
        // start and change the folder.
        QCOMPARE(run.start(), HandoffRun::Start::started);
        QVERIFY2(run.start() == HandoffRun::Start::notStarted, "one run at a time");
        QVERIFY(run.run().working());
        ModelSupport::PhotoFolder other;
        other.jpeg("B.JPG");
        run.card.model.open(other.path());
        // Taken after the other folder was opened. The run moves files on the old card, but must
        // not cause a further opening.
        const int generation = run.card.model.openGeneration();
        run.card.settle();
        QVERIFY(!run.run().working());
        QCOMPARE(run.run().report(), (Lines{"Moved 1 reject into the Rejected folder."}));
        QCOMPARE(run.card.model.openGeneration(), generation);
        QCOMPARE(run.card.model.folder(), std::optional(other.path()));
        QVERIFY(std::filesystem::exists(run.card / "Rejected/Day 1/IMG_0002.NEF"));
    }

    void withoutAnOpenFolderNothingHappens() {
        Run run(only([](HandoffOptions& o) { o.moveRejects = true; }));
        // Moves two files first, so that the put-back below has something it could do and its
        // refusal can be seen.
        run.carryOut();
        run.card.model.close();
        QCOMPARE(run.start(), HandoffRun::Start::notStarted);
        run.card.model.handoff().putBack();
        // The moves stay recorded and the files stay in Rejected when no folder is open.
        QCOMPARE(run.run().lastMoves().size(), std::size_t(2));
        QVERIFY(std::filesystem::exists(run.card / "Rejected/Day 1/IMG_0002.NEF"));
    }

    // A folder whose volume says it can be written, but in which no file can be made: nothing is done.
    void aFolderThatRefusesTheProbeIsFoundReadOnly() {
        Run run;
        // The request still says the card is writable, so the answer readOnly can come only from
        // the run's own attempt to make a file.
        TestSupport::setWritable(run.card.path(), false);
        {
            // A process with root's capabilities could write in spite of the permissions, so they
            // are dropped within this block.
            TestSupport::PermissionsEnforced enforced;
            if (!enforced.holds()) QSKIP("cannot drop the capabilities that override permissions");
            QCOMPARE(run.start(), HandoffRun::Start::readOnly);
        }
        // Write permission comes back before the files are compared and the temporary folder is
        // removed, since removing entries needs it.
        TestSupport::setWritable(run.card.path(), true);
        QVERIFY(!run.run().working());
        QVERIFY(!run.run().failure());
        QCOMPARE(filesBelow(run.card.path()), cardFiles);
        // The refusal comes before anything is queued, so no task is left that could run later.
        QCOMPARE(run.card.fakes.tasks->waitingTasks(), std::size_t(0));
    }

    void linesInTheSingularAndThePlural() {
        // A folder is named by its last part alone: "/media/Card" becomes "Card". Counts of zero
        // add no sentence, so a copy with only `files` set gives one. In the put-back line the
        // noun follows the total: "0 of 1 reject".
        const struct {
            std::string line;
            std::string expected;
        } cases[] = {
            {Report::sidecars(0), "Ratings written for 0 RAW files."},
            {Report::sidecars(1), "Ratings written for 1 RAW file."},
            {Report::sidecars(1, "/media/Card"), "Ratings written for 1 RAW file in Card."},
            {Report::flags({1, 0}), "Picks and rejects marked for Lightroom (1 photo). In Lightroom Classic, select "
                                    "them and choose Library ▸ Plug-in Extras ▸ Apply Selvo Picks and Rejects."},
            {Report::flags({2, 1}), "Picks and rejects marked for Lightroom (2 photos). In Lightroom Classic, select "
                                    "them and choose Library ▸ Plug-in Extras ▸ Apply Selvo Picks and Rejects. 1 file "
                                    "was left out: its name holds a tab or a line break."},
            {Report::copy({.files = 1, .alreadyThere = 1, .placed = {}}, "/media/Backup"),
             "Copied 1 file to Backup, each checked against the original. 1 were already there."},
            {Report::copy({.files = 3, .locationRemoved = 2, .locationKept = 1, .placed = {}}, "/media/Backup"),
             "Copied 3 files to Backup, each checked against the original. Location removed from 2. Location could "
             "not be removed from 1."},
            {Report::moved(0), "Moved 0 rejects into the Rejected folder."},
            {Report::putBack({.shotsPutBack = 0, .shots = 1, .left = {}, .failure = std::nullopt}),
             "0 of 1 reject put back; the rest are still in the Rejected folder."},
        };
        for (const auto& c : cases) QCOMPARE(c.line, c.expected);
    }
};

// Runs without a display, yet with an application object for the event loop. The .moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(HandoffRunTest)
#include "HandoffRunTest.moc"
