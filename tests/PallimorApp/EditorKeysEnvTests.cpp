// The editor's keyboard map pressed on the shared fixture project, one key after another, with the state that key
// is about after each press. Space plays through the test environment's sound server.

#include "tests/PallimorApp/EditorViewModelSupport.h"

#include "app/Editor/Timeline/EditorClipActions.h"
#include "app/Editor/Window/EditorKeyCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using App::EditorViewModel;
using EditorViewModelTest::modelDeadlineMs;
using EditorViewModelTest::OpenedFixture;
using TestSupport::pumpUntil;

namespace {

struct Snapshot {
    double time = 0;
    bool playing = false;
    int clips = 0;
    std::optional<double> speed;
    int zooms = 0;
    int selected = 0;
    double timelineZoom = 1;
};

Snapshot snapshotOf(EditorViewModel& model) {
    auto& coordinator = *model.coordinator();
    return {model.playback().currentTime(),
            model.playback().isPlaying(),
            static_cast<int>(coordinator.clips().clips().size()),
            App::EditorClipActions::clipSpeedAtPlayhead(model),
            coordinator.zooms().zoomRegionCount(),
            static_cast<int>(coordinator.clips().selectedItems().size()),
            model.timelineView().zoom()};
}

// What one press must leave; a field left empty is not what the key is about.
struct Press {
    const char* keys;
    std::optional<double> time = {};
    std::optional<bool> playing = {};
    std::optional<int> clips = {};      // absolute
    std::optional<double> speed = {};   // at the playhead
    std::optional<int> zoomsAdded = {}; // against the count when the table began
    std::optional<int> selected = {};   // items selected on the timeline
    std::optional<double> timelineZoom = {};
};

void settle(EditorViewModel& model) {
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !model.playback().isRebuilding() &&
                   model.playback().installedGeneration() == model.playback().latestGeneration();
        },
        modelDeadlineMs));
}

} // namespace

TEST(EditorKeysEnv, EachKeyOfTheMapActsOnTheFixtureProject) {
    OpenedFixture model;
    // The automatic zooms are set aside first, so that Z finds room for a manual zoom wherever the playhead is.
    App::EditorClipActions::setAutoZoomsOn(*model, false);
    settle(*model);
    const double frame = model->coordinator()->clips().frameDuration();
    const double length = model->timelineLength();
    const int zooms = model->coordinator()->zooms().zoomRegionCount();
    const Press table[] = {
        {.keys = "Space", .playing = true},
        {.keys = "Space", .playing = false},
        {.keys = "Home", .time = 0.0},
        {.keys = "Right", .time = frame},
        {.keys = "Shift+Right", .time = 1 + frame},
        {.keys = "Left", .time = 1.0},
        {.keys = "Shift+Left", .time = 0.0},
        {.keys = "Ctrl+Right", .time = length},
        {.keys = "Ctrl+Left", .time = 0.0},
        {.keys = "End", .time = length},
        {.keys = "Home", .time = 0.0},
        {.keys = "Shift+Right", .time = 1.0},
        {.keys = "Shift+Right", .time = 2.0},
        {.keys = "Shift+Right", .time = 3.0},
        {.keys = "T", .time = 3.0, .clips = 2},
        {.keys = "S", .time = 3.0, .clips = 2, .speed = 1.25},
        {.keys = "S", .time = 3.0, .clips = 2, .speed = 1.5},
        {.keys = "Z", .zoomsAdded = 1},
        {.keys = "Ctrl+Z", .zoomsAdded = 0},
        {.keys = "Ctrl+Shift+Z", .zoomsAdded = 1},
        {.keys = "Escape", .zoomsAdded = 1, .selected = 0},
        {.keys = "Shift+Left", .time = 2.0},
        {.keys = "Ctrl+B", .time = 2.0, .clips = 3},
        {.keys = "Ctrl+Z", .clips = 2},
        {.keys = "Ctrl+Z", .clips = 2, .zoomsAdded = 0},
        {.keys = "Ctrl+=", .timelineZoom = 1.5},
        {.keys = "Ctrl+=", .timelineZoom = 2.25},
        {.keys = "Ctrl+-", .timelineZoom = 1.5},
        {.keys = "Ctrl+0", .timelineZoom = 1.0},
        {.keys = "Home", .time = 0.0},
        {.keys = "Del", .time = 3.0, .clips = 1},       // the second clip went; the playhead stands at its start
        {.keys = "Backspace", .time = 3.0, .clips = 1}, // nothing selected is left to delete
    };
    for (const auto& press : table) {
        SCOPED_TRACE(press.keys);
        // The split keys split the selected clip, and Delete deletes the selection: select what they act on.
        const std::string keys = press.keys;
        if (keys == "T" || keys == "Ctrl+B")
            App::EditorClipActions::selectClipAtOutputTime(*model, model->playback().currentTime());
        if (keys == "Del") App::EditorClipActions::selectClip(*model, 1);
        auto command = App::EditorKeyCommands::command(QKeySequence(QString::fromLatin1(press.keys)), false);
        ASSERT_TRUE(command);
        App::EditorKeyCommands::perform(*model, *command);
        settle(*model);
        Snapshot after = snapshotOf(*model);
        if (press.time) {
            EXPECT_NEAR(after.time, *press.time, 0.01);
        }
        if (press.playing) {
            EXPECT_EQ(after.playing, *press.playing);
        }
        if (press.clips) {
            EXPECT_EQ(after.clips, *press.clips);
        }
        if (press.speed) {
            EXPECT_EQ(after.speed, *press.speed);
        }
        if (press.zoomsAdded) {
            EXPECT_EQ(after.zooms - zooms, *press.zoomsAdded);
        }
        if (press.selected) {
            EXPECT_EQ(after.selected, *press.selected);
        }
        if (press.timelineZoom) {
            EXPECT_NEAR(after.timelineZoom, *press.timelineZoom, 1e-9);
        }
    }
}
