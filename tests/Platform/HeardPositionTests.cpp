#include "Platform/audio/HeardPosition.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Platform;

namespace {

struct Reported {
    double atMs;
    double takenMs;
    double latencyMs;
    bool playing;
};

// The timing reports of a stream opened on an idle null output, as the test environment's server sent them: the
// output sleeps out its two-second block, reporting the stream as not playing behind a shrinking latency, then
// takes the stream's first samples at about 1.92 s and plays on in real time.
const std::vector<Reported> lateStart = {
    {5, 0, 1997, false},      {16, 0, 1906, false},     {39, 0, 1888, false},    {76, 0, 1845, false},
    {157, 0, 1764, false},    {318, 0, 1604, false},    {640, 0, 1282, false},   {1280, 0, 642, false},
    {1922, 40.2, 39.7, true}, {1933, 40.2, 28.9, true}, {1953, 40.2, 8.4, true}, {1994, 80.3, 8.5, true},
    {2074, 160.7, 8.6, true}, {2234, 321.3, 8.8, true}, {2555, 644, 10.6, true}, {3196, 1286.5, 12.8, true},
};

// What the writer had given by then: the output's buffer ahead of what was heard.
double writtenMs(int ms) { return ms < 1922 ? 80 : ms - 1922 + 120; }

} // namespace

TEST(HeardPosition, AnOutputThatStartsLateIsHeardFromItsStartOnAtTheHostsPaceNeverFollowingTheWrites) {
    HeardPosition position;
    EXPECT_FALSE(position.at(0, 0)) << "nothing is known before the first report";
    std::size_t next = 0;
    double previous = 0;
    for (int ms = 0; ms <= 3300; ms += 4) {
        while (next < lateStart.size() && lateStart[next].atMs <= ms) {
            const Reported& reported = lateStart[next++];
            position.report({reported.takenMs / 1e3, reported.latencyMs / 1e3, reported.playing, reported.atMs / 1e3});
        }
        if (next == 0) continue;
        double heard = *position.at(ms / 1e3, writtenMs(ms) / 1e3) * 1e3;
        SCOPED_TRACE(ms);
        if (ms < 1922) {
            EXPECT_EQ(heard, 0) << "the output has not started";
        }
        EXPECT_GE(heard, previous);
        // From the start on, it moves as the host clock does: no stretch of standing, no step of a whole write.
        if (ms >= 1926) {
            EXPECT_NEAR(heard - previous, 4, 1.5);
        }
        EXPECT_LE(heard, writtenMs(ms));
        previous = heard;
    }
    EXPECT_NEAR(previous, 3300 - 1922, 15);
}

TEST(HeardPosition, StandsWhereTheOutputRanDryAndNeverPassesWhatWasWrittenOrGoesBack) {
    HeardPosition position;
    position.report({1.0, 0.01, true, 10.0});
    EXPECT_NEAR(*position.at(10.5, 2.0), 1.49, 1e-9);
    // Between reports the host's pace runs on, but never past the last sample written.
    EXPECT_NEAR(*position.at(12.0, 2.0), 2.0, 1e-9);
    // The output ran dry: it says so, a little behind where the interpolation had got to.
    position.report({1.95, 0.01, false, 12.1});
    EXPECT_NEAR(*position.at(13.0, 2.5), 2.0, 1e-9);
    // Playing again from what it had taken.
    position.report({2.0, 0.01, true, 13.0});
    EXPECT_NEAR(*position.at(13.2, 2.5), 2.19, 1e-9);
}
