/*
 * Checks how shots are grouped into bursts by capture time and camera, with a permitted gap of one
 * second. Each row builds its shots with `frame` and lists the expected groups, in which the order
 * of the ids counts too.
 */
#include "SelvoKit/Bursts.h"

#include <gtest/gtest.h>

using SelvoKit::Shot;

namespace {

// A frame at `seconds` after a fixed moment, or undated when `seconds` is negative.
Shot frame(const std::string& id, double seconds, std::optional<std::string> camera = "Canon EOS R5") {
    Shot shot(id, {id + ".CR3"});
    if (seconds >= 0) {
        const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1'714'550'000));
        // A duration in fractional seconds does not convert to the clock's whole ticks implicitly,
        // hence the cast.
        shot.captureDate = start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                       std::chrono::duration<double>(seconds));
    }
    shot.camera = std::move(camera);
    return shot;
}

using Groups = std::vector<std::vector<std::string>>;

} // namespace

TEST(Bursts, GroupsRunsOfOneCamera) {
    struct Case {
        const char* what;
        std::vector<Shot> shots;
        Groups bursts;
    };
    // The gap is measured between neighbours: the chain spans 2.7 seconds but each step is 0.9, so
    // it stays one burst. Frames "a1" and "a2" are only 0.4 seconds apart, yet the other camera's
    // frame between them ends the run. An undated shot is left out and does not split its
    // neighbours.
    const Case cases[] = {
        {"no shots", {}, {}},
        {"one dated shot", {frame("a", 0)}, {}},
        {"exactly the gap apart", {frame("a", 0), frame("b", 1.0)}, {{"a", "b"}}},
        {"just over the gap", {frame("a", 0), frame("b", 1.001)}, {}},
        {"a chain of frames", {frame("a", 0), frame("b", 0.9), frame("c", 1.8), frame("d", 2.7)}, {{"a", "b", "c", "d"}}},
        {"same moment keeps input order", {frame("b", 5), frame("a", 5)}, {{"b", "a"}}},
        {"both cameras unknown", {frame("a", 0, std::nullopt), frame("b", 0.2, std::nullopt)}, {{"a", "b"}}},
        {"one camera unknown", {frame("a", 0), frame("b", 0.2, std::nullopt)}, {}},
        {"letter case counts", {frame("a", 0, "Canon EOS R5"), frame("b", 0.2, "CANON EOS R5")}, {}},
        {"interleaved cameras", {frame("a1", 0, "A"), frame("b", 0.2, "B"), frame("a2", 0.4, "A")}, {}},
        {"two bursts in time order", {frame("c", 3.0), frame("d", 3.4), frame("a", 0), frame("b", 0.5)},
         {{"a", "b"}, {"c", "d"}}},
        {"an undated shot between frames", {frame("a", 0), frame("x", -1), frame("b", 0.5)}, {{"a", "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SelvoKit::Bursts::group(c.shots, 1.0), c.bursts);
    }
}
