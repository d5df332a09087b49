#include "CaptureEngine/Movie/CaptureInterrupted.h"

#include "tests/support/BlockOn.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CaptureEngine;

TEST(DiskPressure, ClassifiesAtMostFloorPlusMarginAsDiskSpace) {
    EXPECT_EQ(DiskPressure::floorBytes + DiskPressure::marginBytes, 2'500'000'000);
    struct Case {
        std::optional<int64_t> freeBytes;
        FailureCause cause;
    };
    const Case cases[] = {
        {2'500'000'000, FailureCause::diskSpace},
        {2'500'000'001, FailureCause::unknown},
        {2'000'000'000, FailureCause::diskSpace},
        {0, FailureCause::diskSpace},
        {-1, FailureCause::diskSpace},
        {std::numeric_limits<int64_t>::max(), FailureCause::unknown},
        {std::nullopt, FailureCause::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskPressure::classify(c.freeBytes), c.cause) << (c.freeBytes ? *c.freeBytes : -999);
}

TEST(DiskPressure, MeasuresATakeWhoseFolderDoesNotExistYet) {
    TestSupport::TempDir dir;
    EXPECT_TRUE(DiskPressure::availableBytes(dir / "not yet" / "Recording.mp4").has_value());
}

TEST(CaptureInterruptedModel, ClockAndMetaLineRoundToWholeSeconds) {
    struct Case {
        double duration;
        std::optional<int64_t> sizeBytes;
        const char* clock;
        const char* metaLine;
    };
    const Case cases[] = {
        {59.5, std::nullopt, "1:00", "1 min 00 sec"},
        {59.49, std::nullopt, "0:59", "0 min 59 sec"},
        {0, std::nullopt, "0:00", "0 min 00 sec"},
        {75, 1'500'000, "1:15", "1 min 15 sec \u00b7 1.5 MB"},
        {3725, 1'234'567'890, "62:05", "62 min 05 sec \u00b7 1.23 GB"},
        {5, 0, "0:05", "0 min 05 sec \u00b7 Zero KB"},
        {-3, std::nullopt, "0:00", "0 min 00 sec"},
        {std::nan(""), std::nullopt, "0:00", "0 min 00 sec"},
    };
    for (const auto& c : cases) {
        CaptureInterruptedModel model{FailureCause::unknown, c.duration, c.sizeBytes, std::nullopt};
        EXPECT_EQ(model.clock(), c.clock) << c.duration;
        EXPECT_EQ(model.savedUpToLabel(), std::string("Saved everything up to ") + c.clock) << c.duration;
        EXPECT_EQ(model.metaLine(), c.metaLine) << c.duration;
    }
}

TEST(CaptureInterruptedModel, TextsFollowTheCause) {
    CaptureInterruptedModel unknown{FailureCause::unknown, 10, std::nullopt, std::nullopt};
    CaptureInterruptedModel disk{FailureCause::diskSpace, 10, std::nullopt, "1.2 GB"};
    for (const auto* model : {&unknown, &disk}) {
        EXPECT_EQ(model->eyebrow(), "CAUGHT & SAVED");
        EXPECT_EQ(model->reassurance(), "Every frame before the interruption is intact");
    }
    EXPECT_EQ(unknown.headline(), "Recording stopped unexpectedly");
    EXPECT_EQ(unknown.body(), "The screen-capture session ended before you stopped it. We saved what we captured "
                              "\u2014 every frame up to that point is safe on disk.");
    EXPECT_EQ(disk.headline(), "Recording stopped \u2014 the system reclaimed disk space");
    EXPECT_EQ(disk.body(), "The system freed up storage while you were recording and ended the screen-capture session. "
                           "That\u2019s out of our hands \u2014 but we saw it happen and wrote everything to disk "
                           "immediately.");

    EXPECT_FALSE(unknown.showsLowDisk());
    EXPECT_EQ(unknown.lowDiskLine(), std::nullopt);
    EXPECT_TRUE(disk.showsLowDisk());
    EXPECT_EQ(disk.lowDiskLine(), "You\u2019re at 1.2 GB free. Clearing a little space keeps the system from "
                                  "interrupting future recordings.");
}

TEST(CaptureInterruptedModel, MakeOnAMissingFileHasNoLengthAndNoSize) {
    TestSupport::TempDir dir;
    auto model = TestSupport::blockOn(
        CaptureInterruptedModel::make(FailureCause::diskSpace, dir / "gone.mp4", std::string("800 MB")));
    EXPECT_EQ(model, (CaptureInterruptedModel{FailureCause::diskSpace, 0, std::nullopt, "800 MB"}));
    EXPECT_EQ(model.clock(), "0:00");
    EXPECT_EQ(model.metaLine(), "0 min 00 sec");
}

TEST(CaptureInterruptedModel, MakeMeasuresASalvagedMovie) {
    TestSupport::TempDir dir;
    TestSupport::makeTestMovie(dir / "Recording.mp4", {.seconds = 3, .fragmented = true});
    auto model =
        TestSupport::blockOn(CaptureInterruptedModel::make(FailureCause::unknown, dir / "Recording.mp4", std::nullopt));
    EXPECT_EQ(model.cause, FailureCause::unknown);
    EXPECT_NEAR(model.duration, 3.0, 0.1);
    EXPECT_EQ(model.sizeBytes, int64_t(std::filesystem::file_size(dir / "Recording.mp4")));
    EXPECT_EQ(model.clock(), "0:03");
    EXPECT_FALSE(model.showsLowDisk());
}
