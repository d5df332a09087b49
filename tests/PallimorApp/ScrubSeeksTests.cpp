// The seeks of a scrub: one in flight at a time, only the newest time asked for meanwhile sent after it.

#include "app/Editor/Model/ScrubSeeks.h"

#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <vector>

using App::ScrubSeeks;
using Platform::MediaTime;

TEST(ScrubSeeks, SendsTheNewestTimeOnceTheSeekInFlightShowedItsPicture) {
    std::vector<MediaTime> sent;
    ScrubSeeks seeks([&](MediaTime time) { sent.push_back(time); });
    seeks.request(MediaTime(1, 30));
    seeks.request(MediaTime(2, 30));
    seeks.request(MediaTime(3, 30));
    EXPECT_EQ(sent, std::vector<MediaTime>{MediaTime(1, 30)}) << "nothing more while the first seek's picture comes";
    EXPECT_EQ(seeks.waiting(), MediaTime(3, 30)) << "the newest waits; the one it replaced is dropped";
    seeks.pictureShown();
    EXPECT_EQ(sent, (std::vector<MediaTime>{MediaTime(1, 30), MediaTime(3, 30)}));
    seeks.pictureShown();
    EXPECT_FALSE(seeks.isInFlight());
    seeks.request(MediaTime(4, 30));
    EXPECT_EQ(sent.back(), MediaTime(4, 30)) << "an idle player seeks at once";

    // Another seek decides where the player stands: a waiting scrub time is forgotten.
    seeks.request(MediaTime(5, 30));
    seeks.cancel();
    seeks.pictureShown();
    EXPECT_EQ(sent.back(), MediaTime(4, 30));

    seeks.request(MediaTime::invalid());
    EXPECT_EQ(sent.size(), 3u) << "a time that is not a number is no seek";
}

// An item whose picture never comes (it failed) must not stop the scrub for good.
TEST(ScrubSeeks, ASeekWhosePictureNeverComesStopsHoldingTheOthersBack) {
    std::vector<MediaTime> sent;
    ScrubSeeks seeks([&](MediaTime time) { sent.push_back(time); });
    seeks.request(MediaTime(1, 30));
    seeks.request(MediaTime(2, 30));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent.back(), MediaTime(2, 30));
}
