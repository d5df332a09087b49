#include "TimelineTestSupport.h"

#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <fstream>

using namespace TimelineTest;
using Event = TimelineEditEvent;
using Item = TimelineSelectedItem;

namespace {

// Counts the driver's notifications.
struct Notifications {
    int state = 0;
    int problem = 0;

    explicit Notifications(TimelineEditDriver& driver) {
        QObject::connect(&driver, &TimelineEditDriver::stateChanged, &driver, [this] { ++state; });
        QObject::connect(&driver, &TimelineEditDriver::autoZoomTelemetryProblemChanged, &driver, [this] { ++problem; });
    }
};

// Three 10 s clips (ids 1–3) and an automatic zoom of the recording, loaded without an undo step.
TimelineEditSnapshot threeClips() {
    TimelineEditSnapshot snapshot;
    snapshot.setClips(numberedClips({clip(0, 10), clip(10, 20), clip(20, 30)}), halfMinuteRecording);
    TimelineZoomRegion zoom;
    zoom.id = id(10);
    zoom.span = {2, 4};
    zoom.mode = TimelineZoomMode::automatic;
    snapshot.zoomRegions = {zoom};
    return snapshot;
}

TEST(TimelineEditDriver, StartsEmpty) {
    TimelineEditDriver driver;
    EXPECT_EQ(driver.state(), TimelineEditState::empty());
    EXPECT_EQ(driver.state().statusMessage,
              "Use shortcuts to edit. Space plays, Z adds a zoom, T splits the clip, S changes its speed.");
    EXPECT_FALSE(driver.autoZoomTelemetryProblem());
    EXPECT_FALSE(driver.canUndo() || driver.canRedo());
}

TEST(TimelineEditDriver, UndoAndRedoGiveBackWholeStates) {
    TimelineEditDriver driver;
    driver.applySnapshot(threeClips());
    driver.selectClip(id(2));
    driver.send(Event::SplitClip{15, halfMinuteRecording}); // A
    driver.selectClip(id(3));
    const TimelineEditState beforeB = driver.state();
    driver.send(Event::DeleteClip{id(1), halfMinuteRecording}); // B
    const TimelineEditState afterB = driver.state();

    driver.undo();
    TimelineEditState expected = beforeB;
    expected.statusMessage = "Undid timeline edit.";
    EXPECT_EQ(driver.state(), expected);
    EXPECT_EQ(driver.state().selectedClipID, id(3));
    EXPECT_TRUE(driver.canRedo());

    driver.redo();
    expected = afterB;
    expected.statusMessage = "Redid timeline edit.";
    EXPECT_EQ(driver.state(), expected);

    driver.undo();
    driver.send(Event::SetClipSpeed{id(3), 2, halfMinuteRecording}); // C empties the redo stack
    EXPECT_FALSE(driver.canRedo());
    driver.undo();
    driver.undo();
    EXPECT_EQ(driver.state().snapshot, threeClips());
    EXPECT_FALSE(driver.canUndo());

    std::string status = driver.state().statusMessage;
    Notifications notified(driver);
    driver.undo(); // nothing left: no change, no text, no notification
    EXPECT_EQ(driver.state().statusMessage, status);
    EXPECT_EQ(notified.state, 0);
}

TEST(TimelineEditDriver, OnlySnapshotChangesBecomeSteps) {
    struct Case {
        std::string what;
        Event event;
        bool recordsUndo;
        bool step;
    };
    std::vector<Case> cases{
        {"a real edit", Event::SetClipSpeed{id(1), 2, halfMinuteRecording}, true, true},
        {"a real edit, not recorded", Event::SetClipSpeed{id(1), 2, halfMinuteRecording}, false, false},
        {"selection only", Event::SelectClip{id(2)}, true, false},
        {"refused with a text", Event::SplitClip{10.02, halfMinuteRecording}, true, false},
        {"refused silently", Event::SetClipSpeed{id(1), 1, halfMinuteRecording}, true, false},
    };
    for (const auto& c : cases) {
        TimelineEditDriver driver;
        driver.applySnapshot(threeClips());
        auto revision = driver.historyRevision();
        Notifications notified(driver);
        driver.send(c.event, c.recordsUndo);
        EXPECT_EQ(notified.state, 1) << c.what; // published whether or not anything changed
        EXPECT_EQ(driver.canUndo(), c.step) << c.what;
        EXPECT_EQ(driver.historyRevision(), revision + (c.step ? 1 : 0)) << c.what;
    }
}

TEST(TimelineEditDriver, LoadingASnapshotStartsAFreshHistory) {
    TimelineEditDriver driver;
    driver.send(Event::SetRowMuted{TimelineMuteRow::music, true});
    ASSERT_TRUE(driver.canUndo());
    driver.applySnapshot(threeClips());
    EXPECT_FALSE(driver.canUndo() || driver.canRedo());
    EXPECT_EQ(driver.state().statusMessage, TimelineEditState::initialStatusMessage);

    driver.send(Event::ApplySnapshot{TimelineEditSnapshot::empty()}); // the event itself is an ordinary step
    EXPECT_TRUE(driver.canUndo());
    driver.send(Event::Reset{});
    driver.resetHistory();
    EXPECT_FALSE(driver.canUndo());
}

TEST(TimelineEditDriver, QuestionsChangeAndPublishNothing) {
    TimelineEditDriver driver;
    driver.applySnapshot(threeClips());
    driver.selectClip(id(2));
    const TimelineEditState before = driver.state();
    Notifications notified(driver);

    EXPECT_TRUE(driver.canDeleteClip(id(2), halfMinuteRecording));
    EXPECT_FALSE(driver.canDeleteClip(id(9), halfMinuteRecording));
    EXPECT_TRUE(driver.canSplitSelected(15, halfMinuteRecording));
    EXPECT_FALSE(driver.canSplitSelected(25, halfMinuteRecording)); // clip 2 is not under the playhead
    EXPECT_EQ(
        driver.restoreRefusal(Event::RestoreVideoGap{std::nullopt, 3, 8, halfMinuteRecording, halfMinuteRecording}),
        "Those words already play.");
    EXPECT_EQ(driver.restoreRefusal(Event::SetClipSpeed{id(1), 1, halfMinuteRecording}), before.statusMessage);
    EXPECT_FALSE(driver.restoreRefusal(Event::DeleteOutputRange{3, 8, halfMinuteRecording}));

    EXPECT_EQ(driver.state(), before);
    EXPECT_EQ(notified.state, 0);

    TimelineEditDriver single;
    single.applySnapshot([] {
        TimelineEditSnapshot s;
        s.setClips({clip(0, 10, 1, 1)}, halfMinuteRecording);
        return s;
    }());
    EXPECT_FALSE(single.canDeleteClip(id(1), std::numeric_limits<double>::quiet_NaN()));
}

TEST(TimelineEditDriver, SelectionAndTranscriptsAreNoSteps) {
    TimelineEditDriver driver;
    driver.applySnapshot(threeClips());
    Notifications notified(driver);
    driver.selectClip(id(1));
    driver.toggleSelected(Item::zoom(id(10)));
    EXPECT_EQ(driver.state().selectedItems(), (std::vector{Item::clip(id(1)), Item::zoom(id(10))}));
    driver.select(TimelineRegionKind::zoom, id(10));
    driver.selectAudioClip(id(7));
    driver.clearSelection();
    TimelineTranscript transcript;
    transcript.source = "primary";
    driver.setTranscript(transcript);
    EXPECT_TRUE(driver.state().snapshot.captions.has_value());
    EXPECT_EQ(notified.state, 6);
    EXPECT_FALSE(driver.canUndo());
}

// The generation effect, for a recording whose pointer track is missing, unreadable or readable.
class TimelineAutoZoomGeneration : public ::testing::Test {
protected:
    TestSupport::TempDir folder;
    std::filesystem::path video = folder / "take.mp4";
    TimelineEditDriver driver;

    void writeTelemetry(const std::string& text) { std::ofstream(folder / "take.cursor.json") << text; }
    void generate() {
        driver.send(
            Event::RegenerateAutoZoomsRequested{video, halfMinuteRecording, TimelineZoomAnimationPreset::balanced});
    }
    std::size_t automaticZooms() const {
        const auto& zooms = driver.state().snapshot.zoomRegions;
        return std::size_t(std::count_if(zooms.begin(), zooms.end(),
                                         [](const auto& z) { return z.mode == TimelineZoomMode::automatic; }));
    }
};

TEST_F(TimelineAutoZoomGeneration, MissingPointerTrack) {
    driver.applySnapshot(threeClips());
    Notifications notified(driver);
    generate();
    EXPECT_EQ(driver.autoZoomTelemetryProblem(), AutoZoomTelemetryProblem::missing);
    EXPECT_EQ(notified.problem, 1);
    EXPECT_EQ(automaticZooms(), 0u);
    EXPECT_EQ(driver.state().statusMessage,
              "This recording has no pointer track, so auto-zoom can't find moments. Add zooms by hand.");
    ASSERT_TRUE(driver.canUndo()); // the automatic zooms that existed went as one step
    driver.undo();
    EXPECT_EQ(driver.state().snapshot, threeClips());
    EXPECT_FALSE(driver.canUndo());
}

TEST_F(TimelineAutoZoomGeneration, UnreadablePointerTrack) {
    for (const std::string text : {"{ not json", "{\"width\": 10}", "[]"}) {
        writeTelemetry(text);
        generate();
        EXPECT_EQ(driver.autoZoomTelemetryProblem(), AutoZoomTelemetryProblem::unreadable) << text;
        EXPECT_EQ(driver.state().statusMessage, "This recording's pointer track couldn't be read, so auto-zoom "
                                                "can't find moments. Add zooms by hand.");
    }
    EXPECT_FALSE(driver.canUndo()); // there were no automatic zooms to remove
}

// Read on the main thread: a FIFO under the name would block it for ever, a link to /dev/zero would read until
// memory runs out. Neither is read, and a link to a good track is not followed.
TEST_F(TimelineAutoZoomGeneration, APointerTrackThatIsNoRegularFileIsUnreadableAtOnce) {
    const auto track = folder / "take.cursor.json";
    const auto elsewhere = folder / "elsewhere.json";
    std::ofstream(elsewhere) << R"({"width": 10, "height": 10, "samples": [], "clicks": []})";
    const std::vector<std::function<void()>> damages = {
        [&] { ASSERT_EQ(::mkfifo(track.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink("/dev/zero", track); },
        [&] { std::filesystem::create_symlink(elsewhere, track); },
    };
    for (std::size_t i = 0; i < damages.size(); ++i) {
        SCOPED_TRACE(i);
        std::filesystem::remove(track);
        damages[i]();
        generate();
        EXPECT_EQ(driver.autoZoomTelemetryProblem(), AutoZoomTelemetryProblem::unreadable);
    }
}

TEST_F(TimelineAutoZoomGeneration, ReadablePointerTrackReplacesTheAutomaticZooms) {
    driver.applySnapshot(threeClips());
    generate();
    ASSERT_TRUE(driver.autoZoomTelemetryProblem());
    writeTelemetry(R"({"width": 1000, "height": 500, "samples": [],
        "clicks": [{"x": 500, "y": 250, "timestamp": 4000, "button": "left", "clickCount": 1},
                   {"x": 100, "y": 100, "timestamp": 12000, "button": "left", "clickCount": 2}]})");
    generate();
    EXPECT_FALSE(driver.autoZoomTelemetryProblem());
    EXPECT_EQ(automaticZooms(), 2u);
    EXPECT_DOUBLE_EQ(driver.state().snapshot.zoomRegions[0].span.start, 3.75);
    EXPECT_DOUBLE_EQ(driver.state().snapshot.zoomRegions[0].span.end, 5.35);
    EXPECT_EQ(driver.state().statusMessage, "Generated 2 automatic zooms.");
}

// The editor reads the track, and generates its zooms, on the pool: the zooms made there for the requested length
// and preset are the ones applied, so the main thread generates nothing; for another length they are made afresh.
TEST_F(TimelineAutoZoomGeneration, ZoomsGeneratedAheadAreTakenForTheirLengthAndPreset) {
    writeTelemetry(R"({"width": 1000, "height": 500, "samples": [],
        "clicks": [{"x": 500, "y": 250, "timestamp": 4000, "button": "left", "clickCount": 1},
                   {"x": 100, "y": 100, "timestamp": 12000, "button": "left", "clickCount": 2}]})");
    const auto preset = TimelineZoomAnimationPreset::balanced;
    const AutoZoomTelemetry prepared =
        TestSupport::blockOn(AutoZoomTelemetry::prepareInPool(video, halfMinuteRecording, preset));
    ASSERT_TRUE(prepared.generated);
    ASSERT_EQ(prepared.generated->regions.size(), 2u);

    driver.send(Event::RegenerateAutoZoomsRequested{video, halfMinuteRecording, preset}, true, prepared);
    EXPECT_EQ(driver.state().snapshot.zoomRegions, prepared.generated->regions) << "the very regions, ids and all";

    driver.send(Event::RegenerateAutoZoomsRequested{video, minuteRecording, preset}, true, prepared);
    const auto& afresh = driver.state().snapshot.zoomRegions;
    ASSERT_EQ(afresh.size(), 2u);
    EXPECT_NE(afresh[0].id, prepared.generated->regions[0].id);
    EXPECT_EQ(afresh[0].span, prepared.generated->regions[0].span);
}

} // namespace
