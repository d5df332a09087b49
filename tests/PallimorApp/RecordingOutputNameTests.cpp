#include "app/Recorder/RecordingOutputName.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace App::RecordingOutputName;

TEST(RecordingOutputName, NamesTheTakeAfterItsStartInUtcWithoutColons) {
    auto date = *Platform::parseIso8601("2026-03-14T09:26:53Z");
    EXPECT_EQ(baseName(date), "Recording 2026-03-14T09-26-53Z");
}

// Two takes started within one second used to get one name, and the second was refused.
TEST(RecordingOutputName, ATakeInTheSameSecondGetsItsOwnName) {
    TestSupport::TempDir folder;
    auto date = *Platform::parseIso8601("2026-03-14T09:26:53Z");
    EXPECT_EQ(freePath(folder.path(), date), folder / "Recording 2026-03-14T09-26-53Z.mp4");
    std::ofstream(folder / "Recording 2026-03-14T09-26-53Z.mp4") << "x";
    EXPECT_EQ(freePath(folder.path(), date), folder / "Recording 2026-03-14T09-26-53Z 2.mp4");
    // A take still being set up shows only its marker; its name is taken all the same.
    std::ofstream(folder / "Recording 2026-03-14T09-26-53Z 2.recording") << "x";
    EXPECT_EQ(freePath(folder.path(), date), folder / "Recording 2026-03-14T09-26-53Z 3.mp4");
}

} // namespace
