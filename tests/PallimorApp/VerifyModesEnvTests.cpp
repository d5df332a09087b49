#include "app/Modes/VerifyAreaCLI.h"
#include "app/Modes/VerifyDisplayCLI.h"

#include "tests/PallimorApp/RunPallimor.h"
#include "tests/support/PrivateXDisplay.h"
#include "tests/support/RandrMonitors.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

std::filesystem::path onlyFile(const std::filesystem::path& folder, const std::string& pattern) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (std::regex_match(entry.path().filename().string(), std::regex(pattern))) found.push_back(entry.path());
    return found.size() == 1 ? found[0] : std::filesystem::path();
}

uint32_t idIn(const std::filesystem::path& file) {
    std::smatch match;
    const std::string name = file.filename().string();
    return std::regex_search(name, match, std::regex("-id([0-9]+)\\.")) ? uint32_t(std::stoul(match[1])) : 0;
}

// Two displays of one virtual server, a light one and a dark one: the take of the chosen display is closest to its
// own reference, and the proof fails when the references are those of the wrong displays.
TEST(VerifyModesEnv, VerifyDisplayTellsTheChosenDisplayFromTheOther) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::splitIntoMonitors(display.name(), 2);
    TestSupport::TestWindows windows(display.name());
    windows.create(0, 0, 960, 1080, 0xe8e8e8);
    windows.create(960, 0, 960, 1080, 0x181818);
    windows.create(1200, 300, 300, 300, 0x40a0ff);
    TestSupport::TempDir folder;

    auto run = TestSupport::runPallimor({"verify-display"}, folder.path());
    ASSERT_EQ(run.status, 0) << run.standardOutput << run.standardError;
    EXPECT_NE(run.standardOutput.find("verify-display: RULE 12 PASS"), std::string::npos) << run.standardOutput;

    const auto artifacts = folder / "build" / "rule12";
    const auto frame = onlyFile(artifacts, "recorded-frame-id[0-9]+\\.png");
    const auto first = onlyFile(artifacts, "ref-index0-id[0-9]+\\.png");
    const auto second = onlyFile(artifacts, "ref-index1-id[0-9]+\\.png");
    ASSERT_FALSE(frame.empty() || first.empty() || second.empty());
    const uint32_t chosen = idIn(frame);
    EXPECT_EQ(chosen, idIn(second)); // the first display that is not the main one
    const QImage recorded(QString::fromStdString(frame.string()));
    const QImage firstImage(QString::fromStdString(first.string()));
    const QImage secondImage(QString::fromStdString(second.string()));
    auto swapped = App::VerifyDisplayCLI::matches(recorded, {{idIn(first), secondImage}, {idIn(second), firstImage}});
    EXPECT_NE(App::VerifyDisplayCLI::closest(swapped).displayID, chosen);

    auto main = TestSupport::runPallimor({"verify-display", "0"}, folder.path());
    EXPECT_EQ(main.status, 0) << main.standardOutput << main.standardError;
}

TEST(VerifyModesEnv, VerifyDisplayNeedsTwoDisplays) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::TempDir folder;
    auto run = TestSupport::runPallimor({"verify-display"}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standardError, "verify-display: need \u22652 displays connected; found 1\n");
}

// The centre of the screen is light, the rest dark: the area take is the centre crop, not its neighbour.
TEST(VerifyModesEnv, VerifyAreaRecordsTheChosenCrop) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::TestWindows windows(display.name());
    windows.create(0, 0, 1920, 1080, 0x202020);
    windows.create(480, 270, 960, 540, 0xf0f0f0);
    windows.create(600, 400, 200, 200, 0xd03020);
    TestSupport::TempDir folder;
    auto run = TestSupport::runPallimor({"verify-area"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.standardOutput << run.standardError;
    EXPECT_NE(run.standardOutput.find("verify-area: AREA COHERENCE PASS"), std::string::npos) << run.standardOutput;
    EXPECT_TRUE(std::filesystem::exists(folder / "build" / "area" / "recorded-area.mp4"));
}

// A uniform screen looks the same in both crops: the run says it cannot decide, with a status of its own, and takes
// no movie that could prove nothing.
TEST(VerifyModesEnv, VerifyAreaOnAUniformScreenDecidesNothing) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    TestSupport::TestWindows windows(display.name());
    windows.create(0, 0, 1920, 1080, 0x808080);
    TestSupport::TempDir folder;
    auto run = TestSupport::runPallimor({"verify-area"}, folder.path());
    EXPECT_EQ(run.status, App::VerifyAreaCLI::indistinguishableStatus) << run.standardOutput << run.standardError;
    EXPECT_NE(run.standardOutput.find("AREA COHERENCE UNDECIDED"), std::string::npos) << run.standardOutput;
    EXPECT_FALSE(std::filesystem::exists(folder / "build" / "area" / "recorded-area.mp4"));
}

} // namespace
