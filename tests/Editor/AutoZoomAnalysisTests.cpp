#include "TimelineTestSupport.h"

#include "Editor/TimelineEdits/AutoZoomAnalysis.h"
#include "Platform/media/libav/MediaError.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <fstream>

using namespace TimelineTest;
namespace Analysis = Editor::AutoZoomAnalysis;

namespace {

// Two double clicks far apart in a 1000 × 500 area, each followed by pointer samples.
constexpr const char* twoClicks = R"({"width":1000,"height":500,
    "samples":[{"x":100,"y":100,"timestamp":1100,"cursorType":"arrow"},{"x":700,"y":300,"timestamp":6100,"cursorType":"arrow"}],
    "clicks":[{"x":100,"y":100,"timestamp":1000,"button":"left","clickCount":2},
              {"x":700,"y":300,"timestamp":6000,"button":"left","clickCount":2}]})";

struct AutoZoomAnalysisTest : testing::Test {
    TestSupport::TempDir folder;
    std::filesystem::path video = folder / "take.mp4";
    TimelineEditDriver driver;

    void writeTelemetry(const std::string& text) { std::ofstream(folder / "take.cursor.json") << text; }
};

TEST_F(AutoZoomAnalysisTest, CountsEveryZoomAfterGeneratingAndLeavesNothingToUndo) {
    writeTelemetry(twoClicks);
    TimelineEditSnapshot snapshot;
    TimelineZoomRegion manual = zoomRegion(1, 8, 9);
    manual.mode = TimelineZoomMode::manual;
    snapshot.zoomRegions = {manual};
    driver.applySnapshot(snapshot);

    EXPECT_EQ(Analysis::generate(driver, video, 10, Analysis::openingPreset), 3);
    EXPECT_FALSE(driver.canUndo());
    EXPECT_FALSE(driver.autoZoomTelemetryProblem());
    int automatic = 0;
    for (const auto& zoom : driver.state().snapshot.zoomRegions) automatic += zoom.mode == TimelineZoomMode::automatic;
    EXPECT_EQ(automatic, 2);

    // Generating again replaces the automatic zooms rather than adding to them.
    EXPECT_EQ(Analysis::generate(driver, video, 10, Analysis::openingPreset), 3);
}

TEST_F(AutoZoomAnalysisTest, MissingPointerTrackGivesNoZoomsAndSaysWhy) {
    EXPECT_EQ(Analysis::generate(driver, video, 10, Analysis::openingPreset), 0);
    EXPECT_EQ(driver.autoZoomTelemetryProblem(), Editor::AutoZoomTelemetryProblem::missing);
    EXPECT_FALSE(driver.canUndo());
}

TEST_F(AutoZoomAnalysisTest, RecordingThatIsNoMovieCannotBeAnalysed) {
    writeTelemetry(twoClicks);
    std::ofstream(video) << "not a movie";
    EXPECT_THROW(TestSupport::blockOn(Analysis::analyzeRecording(video)), Platform::MediaError);
    EXPECT_THROW(TestSupport::blockOn(Analysis::analyzeRecording(folder / "absent.mp4")), Platform::MediaError);
}

} // namespace
