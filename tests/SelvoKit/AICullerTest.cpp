/*
 * Checks how a run splits shots into batches, narrows the finalists and maps answers back to
 * shots, and what the pictures it sends contain. `cull` joins the parts: it gives an AIClient a
 * ScriptedService in place of the network, runs an AICuller over generated files and returns the
 * picks or the AIError. The service writes requests and progress texts to one log, so tests can
 * compare their order as well as their contents. Its script is used up in call order, so the
 * numbers must follow the requests a run is expected to make. The last test looks at AIPreviews
 * without a service and needs exiftool.
 */
#include "SelvoKit/AICuller.h"

#include "FakeAIService.h"
#include "Pictures.h"
#include "SelvoKit/AIError.h"
#include "SelvoKit/AIPreviews.h"
#include "SelvoKit/JPEGDecoder.h"
#include "SelvoKit/JPEGEncoder.h"
#include "support/Program.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>

using namespace SelvoKit;
using nlohmann::json;

namespace {

// A service in process: each request is answered with the first n of its labels, n taken in turn from a
// script; a negative n answers with that HTTP status instead. Requests and progress texts go to one log.
class ScriptedService final : public HTTPTransport {
public:
    explicit ScriptedService(std::vector<int> answers) : answers(std::move(answers)) {}

    HTTPResponse send(const HTTPRequest& request, std::stop_token) override {
        const json content = json::parse(request.body)["messages"][0]["content"];
        std::vector<std::string> labels;
        // The content alternates label text and picture and ends with the instruction. The bound i
        // + 1 < size leaves that last text out: two photos make five entries, and labels are read
        // at 0 and 2 but not at 4.
        for (std::size_t i = 0; i + 1 < content.size(); i += 2) labels.push_back(content[i]["text"]);
        const std::string instruction = content.back()["text"];
        // The 13 is the length of "Choose up to "; stoi then reads the digits and stops at the
        // first character after them.
        const int asked = std::stoi(instruction.substr(instruction.find("Choose up to ") + 13));

        // The log, the sent labels and the call count change together under this lock, which
        // `progress` takes as well.
        const std::lock_guard guard(lock);
        log.push_back(std::to_string(labels.size()) + " asked " + std::to_string(asked));
        sent.push_back(labels);
        // A run that makes more requests than the script foresees gets answers without picks, and
        // the surplus shows up in the log.
        const int answer = calls < answers.size() ? answers[calls] : 0;
        ++calls;
        // The request is already logged at this point, so a failed one appears in the log too. A
        // script entry of -429 becomes status 429.
        if (answer < 0) return {-answer, {}, "{\"error\":\"no\"}"};
        json picks = json::array();
        // An answer larger than the batch is cut to the labels sent, so no photo is named that the
        // request did not carry.
        for (std::size_t i = 0; i < std::min<std::size_t>(static_cast<std::size_t>(answer), labels.size()); ++i) {
            picks.push_back({{"id", labels[i]}, {"reason", "Reason for " + labels[i]}});
        }
        return {200, {}, anthropicReply(json{{"picks", picks}}.dump())};
    }

    void progress(const std::string& text) {
        const std::lock_guard guard(lock);
        log.push_back(text);
    }

    std::mutex lock;
    std::vector<std::string> log;
    std::vector<std::vector<std::string>> sent;

private:
    std::vector<int> answers;
    std::size_t calls = 0;
};

// The number is padded to four digits: 7 becomes "Day 1/IMG_0007". The folder is part of the id.
std::string shotID(int position) {
    char id[32];
    std::snprintf(id, sizeof id, "Day 1/IMG_%04d", position);
    return id;
}

// Shots numbered from 1, each a small JPEG file; those listed have a file that is no picture.
std::vector<Shot> shotsIn(const TestSupport::TempDir& dir, int count, const std::set<int>& withoutPreview = {}) {
    // Encoded once and reused, as a test may ask for 200 of these files.
    static const std::string picture = Pictures::text(Pictures::jpeg(Pictures::filled(8, 6, Pictures::green)));
    std::vector<Shot> shots;
    for (int position = 1; position <= count; ++position) {
        const std::string id = shotID(position);
        const auto file = dir.write(id + ".JPG", withoutPreview.contains(position) ? "not a picture" : picture);
        shots.emplace_back(id, std::vector<std::filesystem::path>{file});
    }
    return shots;
}

struct Run {
    std::shared_ptr<ScriptedService> service;
    std::vector<AICuller::ShotPick> picks;
    std::optional<AIError> error;
};

Run cull(const std::vector<Shot>& shots, int count, std::vector<int> answers, int batchSize = 40) {
    Run run{std::make_shared<ScriptedService>(std::move(answers)), {}, {}};
    AIClient client(AIProvider::anthropic, "m", "sk-test");
    // The service is shared with the client, so its log and sent labels can still be read once the
    // client is gone.
    client.session = run.service;
    AICuller culler(client);
    culler.batchSize = batchSize;
    PreviewLoader previews(100'000'000);
    try {
        run.picks = culler.run(shots, "The best.", count, previews, [&](const std::string& text) { run.service->progress(text); });
    } catch (const AIError& error) {
        // `picks` is assigned only when the run returns, so it stays empty here. Exceptions other
        // than AIError go on to the test.
        run.error = error;
    }
    return run;
}

// The numbers count photos that have a preview, not shots: range(41, 80, 95) is "Looking at photos
// 41–80 of 95…". A run with a single batch has another wording, spelled out in the table.
std::string range(int first, int last, int of) {
    return "Looking at photos " + std::to_string(first) + "\u2013" + std::to_string(last) + " of " + std::to_string(of) +
           "\u2026";
}

// Each request of a narrowing round carries this same text, with the number of all finalists in
// the round rather than of those in its batch.
std::string finalRound(int count, int from) {
    return "Choosing the final " + std::to_string(count) + " from " + std::to_string(from) + "\u2026";
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// `answers` drives the service, one entry for each request, and `log` is what must come of it.
// Without a `failedStatus` the run must not fail.
struct CullerCase {
    const char* name;
    int shots;
    int count;
    std::vector<int> answers;
    std::vector<std::string> log; // progress texts and requests ("photos asked count") in order
    std::size_t picks;
    std::optional<int> failedStatus = std::nullopt;
};

} // namespace

// Each batch is asked for at least the full count, so all picks can come from one batch. Finalists
// that exceed a batch of 40 are split and asked about again: with 200 photos for 10, five answers
// of 10 leave 50, split into 40 and 10; these give 13 + 10 = 23, which fit one last request for
// 10. No request follows once the finalists do not exceed the count, as with 15 + 5 = 20. Where a
// round leaves all 200 standing, narrowing stops and the picks are cut to 50.
TEST(AICuller, BatchesAndNarrowsAsTheRequestsAnswer) {
    const CullerCase cases[] = {
        {"40 photos make one batch asked for the count, cut without a final round", 40, 5, {10},
         {"Looking at 40 photos\u2026", "40 asked 5"}, 5},
        {"41 photos: the second batch of one is asked for the count", 41, 20, {5, 1},
         {range(1, 40, 41), "40 asked 23", range(41, 41, 41), "1 asked 20"}, 6},
        {"95 photos for 20: three batches asked for 20, 40 finalists in one final request", 95, 20, {20, 18, 2, 20},
         {range(1, 40, 95), "40 asked 20", range(41, 80, 95), "40 asked 20", range(81, 95, 95), "15 asked 20",
          finalRound(20, 40), "40 asked 20"},
         20},
        {"90 photos for 1: each batch asked for 3, then a final round for 1", 90, 1, {3, 3, 3, 1},
         {range(1, 40, 90), "40 asked 3", range(41, 80, 90), "40 asked 3", range(81, 90, 90), "10 asked 3",
          finalRound(1, 9), "9 asked 1"},
         1},
        {"batches that answer exactly the count need no final round", 95, 20, {10, 6, 4},
         {range(1, 40, 95), "40 asked 20", range(41, 80, 95), "40 asked 20", range(81, 95, 95), "15 asked 20"}, 20},
        {"an answer without picks", 30, 5, {0}, {"Looking at 30 photos\u2026", "30 asked 5"}, 0},
        {"47 finalists are narrowed in batches of at most 40 first", 95, 20, {20, 18, 9, 15, 5},
         {range(1, 40, 95), "40 asked 20", range(41, 80, 95), "40 asked 20", range(81, 95, 95), "15 asked 20",
          finalRound(20, 47), "40 asked 23", finalRound(20, 47), "7 asked 20"},
         20},
        {"narrowing takes rounds until the finalists fit one request", 200, 10, {10, 10, 10, 10, 10, 13, 10, 10},
         joined({{range(1, 40, 200), "40 asked 10", range(41, 80, 200), "40 asked 10", range(81, 120, 200),
                  "40 asked 10", range(121, 160, 200), "40 asked 10", range(161, 200, 200), "40 asked 10"},
                 {finalRound(10, 50), "40 asked 13", finalRound(10, 50), "10 asked 10"},
                 {finalRound(10, 23), "23 asked 10"}}),
         10},
        {"a round that narrows nothing ends the narrowing", 200, 50, {40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
         joined({{range(1, 40, 200), "40 asked 50", range(41, 80, 200), "40 asked 50", range(81, 120, 200),
                  "40 asked 50", range(121, 160, 200), "40 asked 50", range(161, 200, 200), "40 asked 50"},
                 joined({{finalRound(50, 200), "40 asked 50"}, {finalRound(50, 200), "40 asked 50"},
                         {finalRound(50, 200), "40 asked 50"}, {finalRound(50, 200), "40 asked 50"},
                         {finalRound(50, 200), "40 asked 50"}})}),
         50},
        {"a rate limit in the second batch ends the run", 95, 20, {20, -429},
         {range(1, 40, 95), "40 asked 20", range(41, 80, 95), "40 asked 20"}, 0, 429},
        {"a failure in the final round ends the run", 90, 1, {3, 3, 3, -500},
         {range(1, 40, 90), "40 asked 3", range(41, 80, 90), "40 asked 3", range(81, 90, 90), "10 asked 3",
          finalRound(1, 9), "9 asked 1"},
         0, 500},
    };
    TestSupport::TempDir dir;
    // Made once, for the rows with the most photos; the other rows take the first part of them.
    const auto shots = shotsIn(dir, 200);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto run = cull({shots.begin(), shots.begin() + row.shots}, row.count, row.answers);
        // Comparing the whole log also catches an extra request or a progress text in the wrong
        // place.
        EXPECT_EQ(run.service->log, row.log);
        // In the rows that fail, picks gathered before the failure are dropped: 20 photos had been
        // named before the 429.
        EXPECT_EQ(run.picks.size(), row.picks);
        EXPECT_EQ(run.error ? std::optional<int>(run.error->status()) : std::nullopt, row.failedStatus);
    }
}

TEST(AICuller, NamesTheShotsOfTheDecidingAnswerWithItsReasons) {
    TestSupport::TempDir dir;
    const auto run = cull(shotsIn(dir, 95), 20, {20, 18, 2, 20});
    ASSERT_EQ(run.service->sent.size(), 4u);
    // The script takes 20, 18 and 2 photos from the batches starting at 1, 41 and 81. Labels run
    // on across batches, and the 40 finalists keep theirs in the final request.
    std::vector<std::string> finalists;
    for (int n = 1; n <= 20; ++n) finalists.push_back("P" + std::to_string(n));
    for (int n = 41; n <= 58; ++n) finalists.push_back("P" + std::to_string(n));
    finalists.insert(finalists.end(), {"P81", "P82"});
    EXPECT_EQ(run.service->sent[3], finalists);
    ASSERT_EQ(run.picks.size(), 20u);
    // The final request is answered with its first 20 labels, P1 to P20, which belong to shots 1
    // to 20.
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(run.picks[n - 1], (AICuller::ShotPick{shotID(n), "Reason for P" + std::to_string(n)}));
    }
}

TEST(AICuller, LabelsKeepTheNumbersOfShotsWithoutPreviews) {
    TestSupport::TempDir dir;
    // Shot 2 drops out, which leaves 99 photos, yet the labels follow the positions of the shots.
    // The first batch of 40 is therefore P1 and P3 to P41, and the last photo is P100. Five
    // finalists for 20 places need no further request.
    const auto run = cull(shotsIn(dir, 100, {2}), 20, {5, 0, 0});
    EXPECT_EQ(run.service->log, (std::vector<std::string>{range(1, 40, 99), "40 asked 20", range(41, 80, 99),
                                                          "40 asked 20", range(81, 99, 99), "19 asked 20"}));
    ASSERT_EQ(run.service->sent.size(), 3u);
    EXPECT_EQ(run.service->sent[0][0], "P1");
    EXPECT_EQ(run.service->sent[0][1], "P3");
    EXPECT_EQ(run.service->sent[0][39], "P41");
    EXPECT_EQ(run.service->sent[2].back(), "P100");
    ASSERT_EQ(run.picks.size(), 5u);
    // The second pick is P3 and must lead to shot 3; going by its place in the batch would give
    // shot 2.
    EXPECT_EQ(run.picks[1].shotID, shotID(3));
}

TEST(AICuller, SendsNothingWithoutAnyPreview) {
    TestSupport::TempDir dir;
    const auto nothing = cull({}, 5, {5});
    // The log takes progress texts as well, so an empty one means that nothing was announced
    // either.
    EXPECT_TRUE(nothing.service->log.empty());
    EXPECT_TRUE(nothing.picks.empty());
    EXPECT_FALSE(nothing.error);

    // No shots at all give a plain empty result, but shots of which none can be previewed are an
    // error.
    const auto unreadable = cull(shotsIn(dir, 3, {1, 2, 3}), 5, {5});
    EXPECT_TRUE(unreadable.service->log.empty());
    EXPECT_EQ(unreadable.error, AIError::noPreviews());
    EXPECT_STREQ(unreadable.error->what(), "None of these photos could be previewed.");
}

TEST(AICuller, AStoppedRunSendsNothingAndFails) {
    TestSupport::TempDir dir;
    // Set up by hand because `cull` passes no stop token. The progress callback is left empty, so
    // the log could show only requests.
    const auto service = std::make_shared<ScriptedService>(std::vector<int>{5});
    AIClient client(AIProvider::anthropic, "m", "sk-test");
    client.session = service;
    std::stop_source stop;
    stop.request_stop();
    PreviewLoader previews(100'000'000);
    try {
        AICuller(client).run(shotsIn(dir, 5), "r", 2, previews, {}, stop.get_token());
        ADD_FAILURE() << "no error";
    } catch (const AIError& error) {
        EXPECT_EQ(error, AIError::cancelled());
    }
    EXPECT_TRUE(service->log.empty());
}

TEST(AICullerDeathTest, CountsAndBatchSizesBelowOneAreProgrammingErrors) {
    // This style starts the test program anew for each death check instead of going on in a forked
    // copy, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestSupport::TempDir dir;
    const auto shots = shotsIn(dir, 3);
    // Only a debug build has to die here. With NDEBUG the macro just runs the statement, so the
    // call must then get through with the bad value.
    EXPECT_DEBUG_DEATH(cull(shots, 0, {1}), "start at 1");
    EXPECT_DEBUG_DEATH(cull(shots, 2, {1}, 0), "start at 1");
}

TEST(AICuller, EstimatesTheTokensOfARun) {
    // The two values fit a fixed 400 plus 600 for each photo: 20 × 600 + 400 = 12,400.
    EXPECT_EQ(AICuller::estimatedTokens(0), 400);
    EXPECT_EQ(AICuller::estimatedTokens(20), 12'400);
    EXPECT_EQ(AICuller::previewPixels, 768);
}

namespace {

// An application segment other than JFIF's (APP0) before the picture data.
bool hasApplicationSegmentBeyondJFIF(const ByteKit::Bytes& jpeg) {
    const auto segments = Pictures::headerSegments(jpeg);
    // JPEG gives application segments the markers 0xE0 to 0xEF. EXIF data sits in 0xE1, so leaving
    // out only 0xE0 still catches it.
    return std::any_of(segments.begin(), segments.end(),
                       [](const Pictures::Segment& segment) { return segment.marker > 0xE0 && segment.marker <= 0xEF; });
}

} // namespace

TEST(AIPreviews, EncodesUprightPixelsWithoutThePhotosMetadata) {
    if (!TestSupport::hasProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    TestSupport::TempDir dir;
    // A camera JPEG held sideways, with a location and a serial number in its EXIF block.
    const auto file = dir.write("IMG_0001.JPG", Pictures::text(Pictures::jpeg(Pictures::quadrants(1600, 1200))));
    // Orientation 6 says that the stored picture must be turned a quarter right for viewing, and
    // the # makes exiftool take the plain number. The stored pixels stay 1600 × 1200.
    const auto tagged = TestSupport::runProgram({"exiftool", "-q", "-overwrite_original", "-Orientation#=6",
                                                 "-GPSLatitude=48.8584", "-GPSLatitudeRef=N", "-GPSLongitude=2.2945",
                                                 "-GPSLongitudeRef=E", "-SerialNumber=0123456789", file.string()});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.errors;
    // The second shot is no picture, to show that it gets neither a photo nor an entry in the
    // label map.
    const std::vector<Shot> shots{Shot("IMG_0001", {file}), Shot("IMG_0002", {dir.write("IMG_0002.JPG", "junk")})};
    PreviewLoader previews(100'000'000);

    const auto labelled = AIPreviews::make(shots, previews, 768, 70);
    ASSERT_EQ(labelled.photos.size(), 1u);
    EXPECT_EQ(labelled.photos[0].id, "P1");
    EXPECT_EQ(labelled.shotIDs, (std::unordered_map<std::string, std::string>{{"P1", "IMG_0001"}}));

    const auto& jpeg = labelled.photos[0].jpeg;
    const auto cached = previews.cached(shots[0], 768); // made through the shared cache, where it stays
    ASSERT_TRUE(cached);
    // The cached picture still has its stored orientation, so it is turned before encoding. Equal
    // bytes mean that size, turn and quality all agree.
    EXPECT_EQ(jpeg, *encodeJPEG(*PreviewLoader::upright(cached->image, cached->orientation), 70));
    EXPECT_FALSE(hasApplicationSegmentBeyondJFIF(jpeg));
    const auto text = Pictures::text(jpeg);
    // The serial number is stored as text and can be searched for. The location is stored as
    // binary numbers, so the missing EXIF block has to stand for it.
    EXPECT_EQ(text.find("0123456789"), std::string::npos);
    EXPECT_EQ(text.find("Exif"), std::string::npos);
    const auto upright = decodeJPEG(jpeg, 768);
    ASSERT_TRUE(upright);
    // 1600 × 1200 scaled to a longer side of 768 is 768 × 576, and the turn swaps the sides.
    EXPECT_EQ(upright->width(), 576);
    EXPECT_EQ(upright->height(), 768);
    EXPECT_TRUE(Pictures::near(Pictures::colourAt(*upright, 0.75, 0.25), Pictures::red)); // turned a quarter right
}
