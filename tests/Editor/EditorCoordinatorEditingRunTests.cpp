#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Media/AddClipError.h"
#include "Editor/Project/ProjectEditorState.h"
#include "Platform/foundation/Async.h"
#include "tests/support/BlockOn.h"

#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <latch>
#include <memory>

using namespace Editor;
namespace fs = std::filesystem;
using TestSupport::arg;

namespace {

// Media a user picks to add: a two-second video, a voice take and a song.
class EditorCoordinatorEditingRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        picked_ = std::make_unique<TestSupport::TempDir>();
        TestSupport::makeTestMovie(*picked_ / "Clip.mp4", {2});
        for (auto [name, seconds] : {std::pair{"Voice.wav", "1.5"}, {"Song.wav", "2.5"}})
            ASSERT_EQ(TestSupport::runFfmpeg(
                          {"-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", seconds, arg(*picked_ / name)}),
                      "");
    }
    static void TearDownTestSuite() { picked_.reset(); }

    static inline std::unique_ptr<TestSupport::TempDir> picked_;
};

// One editing session: the coordinator, what it announced, and the ids the steps hand on to later steps.
struct Session {
    TestSupport::TempDir project;
    EditorCoordinator coordinator;
    int announced = 0;
    double duration = 0;
    std::string addedSource;
    QUuid sourceZoom, recordingZoom, voice;
    std::optional<double> playhead;
};

// A clip as the timeline shows it: "rec" for the recording, "added" for the imported clip's source.
struct Shown {
    std::string source;
    double start, end, speed;
};

void expectClips(const Session& run, const std::vector<Shown>& expected) {
    auto clips = run.coordinator.clips().clips();
    ASSERT_EQ(clips.size(), expected.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        std::string source = !clips[i].sourceID ? "rec" : *clips[i].sourceID == run.addedSource ? "added" : "?";
        EXPECT_EQ(source, expected[i].source) << "clip " << i;
        EXPECT_NEAR(clips[i].start, expected[i].start, 1e-6) << "clip " << i;
        EXPECT_NEAR(clips[i].end, expected[i].end, 1e-6) << "clip " << i;
        EXPECT_EQ(clips[i].speed, expected[i].speed) << "clip " << i;
        EXPECT_EQ(clips[i].index, int(i));
    }
}

const TimelineZoomRegion* zoomOf(const Session& run, const QUuid& id) {
    for (const auto& zoom : run.coordinator.timeline().driver().state().snapshot.zoomRegions)
        if (zoom.id == id) return &zoom;
    return nullptr;
}

struct Step {
    const char* name;
    std::function<void(Session&)> act;
    int announcements; // what the step announces: once per edit and per look change
    std::string status;
    std::function<void(Session&)> check;
};

} // namespace

TEST_F(EditorCoordinatorEditingRun, EveryKindOfEditOnTheFixtureProject) {
    Session run;
    auto files = TestSupport::copyEditorFixture(run.project.path());
    QObject::connect(&run.coordinator, &EditorCoordinator::objectWillChange, &run.coordinator,
                     [&run] { ++run.announced; });
    TestSupport::blockOn(run.coordinator.load(files.screenVideo));
    run.duration = run.coordinator.timeline().recording()->duration;
    ASSERT_NEAR(run.duration, 6, 0.05);
    const double D = run.duration;
    const double firstAtSpeed = (D - 3) / 1.25; // the output length of the recording's 3…D at 1.25×
    auto& c = run.coordinator;

    const std::vector<Step> steps{
        {"split at 2 s", [](Session& r) { r.coordinator.clips().splitAtOutputTime(2); }, 1, "Timeline edits reset.",
         [&](Session& r) {
             expectClips(r, {{"rec", 0, 2, 1}, {"rec", 2, D, 1}});
         }},
        {"trim the second clip's start to 3 s",
         [](Session& r) {
             const QUuid second = r.coordinator.clips().clips()[1].clipID;
             const auto outcome = r.coordinator.clips().trimClip(second, true, 3);
             EXPECT_EQ(outcome.playhead, 2);
             EXPECT_EQ(outcome.selected, TimelineSelectedItem::clip(second));
         },
         2, "Timeline edits reset.",
         [&](Session& r) {
             expectClips(r, {{"rec", 0, 2, 1}, {"rec", 2, D - 1, 1}});
             EXPECT_EQ(r.coordinator.clips().clips()[1].sourceStart, 3);
         }},
        {"cycle the second clip's speed under the playhead",
         [](Session& r) { r.playhead = r.coordinator.clips().cycleClipSpeed(3); }, 1, "Timeline edits reset.",
         [&](Session& r) {
             expectClips(r, {{"rec", 0, 2, 1}, {"rec", 2, 2 + firstAtSpeed, 1.25}});
             // The source second 4 played at 3 s; at 1.25× it plays at 2.8 s.
             ASSERT_TRUE(r.playhead);
             EXPECT_NEAR(*r.playhead, 2.8, 1e-9);
             EXPECT_EQ(EditorClips::clipSpeedLabel(*r.coordinator.clips().clipSpeed(3)), "1.25×");
         }},
        {"move it first",
         [](Session& r) {
             EXPECT_FALSE(r.coordinator.clips().moveClip(QUuid::createUuid(), 0).changed);
             EXPECT_TRUE(r.coordinator.clips().moveClip(r.coordinator.clips().clips()[1].clipID, 0).changed);
         },
         1, "Timeline edits reset.",
         [&](Session& r) {
             expectClips(r, {{"rec", 0, firstAtSpeed, 1.25}, {"rec", firstAtSpeed, firstAtSpeed + 2, 1}});
         }},
        {"select the second clip and delete it",
         [](Session& r) {
             r.coordinator.clips().selectClip(r.coordinator.clips().clips()[1].clipID);
             r.playhead = r.coordinator.clips().deleteSelectedClip();
         },
         2, "Timeline edits reset.",
         [&](Session& r) {
             expectClips(r, {{"rec", 0, firstAtSpeed, 1.25}});
             EXPECT_NEAR(r.playhead.value_or(-1), firstAtSpeed, 1e-9); // its old start, the new end
         }},
        {"undo the deletion", [](Session& r) { r.coordinator.timeline().undo(); }, 1, "Undid timeline edit.",
         [&](Session& r) {
             expectClips(r, {{"rec", 0, firstAtSpeed, 1.25}, {"rec", firstAtSpeed, firstAtSpeed + 2, 1}});
             EXPECT_TRUE(r.coordinator.timeline().canRedo());
         }},
        {"redo it", [](Session& r) { r.coordinator.timeline().redo(); }, 1, "Redid timeline edit.",
         [&](Session& r) {
             expectClips(r, {{"rec", 0, firstAtSpeed, 1.25}});
         }},
        {"undo again", [](Session& r) { r.coordinator.timeline().undo(); }, 1, "Undid timeline edit.",
         [&](Session& r) { EXPECT_EQ(r.coordinator.clips().clips().size(), 2u); }},
        {"add an imported clip",
         [&](Session& r) {
             // A plain video file takes no companions, even when some are given.
             auto added = TestSupport::blockOn(
                 r.coordinator.clips().addClip(*picked_ / "Clip.mp4", EditorCoordinator::AddedClipKind::file, "Clip",
                                               files.facecam, 0, files.cursorTelemetry, 0, std::nullopt));
             ASSERT_TRUE(added);
             r.addedSource = *r.coordinator.clips().clips().back().sourceID;
         },
         1, "Added Clip.",
         [&](Session& r) {
             expectClips(r, {{"rec", 0, firstAtSpeed, 1.25},
                             {"rec", firstAtSpeed, firstAtSpeed + 2, 1},
                             {"added", firstAtSpeed + 2, firstAtSpeed + 4, 1}});
             auto added = r.coordinator.clips().clips().back();
             EXPECT_EQ(added.sourceName, "Clip");
             EXPECT_FALSE(added.isRecording);
             EXPECT_FALSE(added.hasCamera);
             auto stem = r.project / ("recording-e1-fixture.source-" + r.addedSource);
             EXPECT_TRUE(fs::exists(fs::path(stem.string() + ".mp4")));
             EXPECT_FALSE(fs::exists(fs::path(stem.string() + ".facecam.mov")));
             EXPECT_EQ(r.coordinator.clips().addedSourceIDs(), std::vector{r.addedSource});
         }},
        {"a zoom in the added clip",
         [&](Session& r) { r.sourceZoom = r.coordinator.zooms().addManualZoom(firstAtSpeed + 2.5).value_or(QUuid()); },
         1, "Added Clip.",
         [&](Session& r) {
             const auto* zoom = zoomOf(r, r.sourceZoom);
             ASSERT_TRUE(zoom);
             EXPECT_EQ(zoom->source, r.addedSource);
             EXPECT_NEAR(zoom->span.start, 0.5, 1e-9);
             EXPECT_NEAR(zoom->span.end, 1.5, 1e-9);
         }},
        {"a zoom of the recording at the same seconds of its own",
         [&](Session& r) { r.recordingZoom = r.coordinator.zooms().addManualZoom(firstAtSpeed + 1).value_or(QUuid()); },
         1, "Added zoom at 0:01.",
         [&](Session& r) {
             const auto* zoom = zoomOf(r, r.recordingZoom);
             ASSERT_TRUE(zoom);
             EXPECT_FALSE(zoom->source);
             EXPECT_NEAR(zoom->span.start, 1, 1e-9);
             EXPECT_NEAR(zoom->span.end, 2, 1e-9);
             ASSERT_EQ(r.coordinator.zooms().zoomPills().size(), 2u);
         }},
        {"the same spot of the added clip again",
         [&](Session& r) { EXPECT_FALSE(r.coordinator.zooms().addManualZoom(firstAtSpeed + 2.5)); }, 1,
         "Cannot place zoom on top of another zoom.",
         [&](Session& r) { EXPECT_EQ(r.coordinator.zooms().zoomPills().size(), 2u); }},
        {"edit the recording's zoom",
         [&](Session& r) {
             r.coordinator.zooms().selectZoom(r.recordingZoom);
             r.coordinator.zooms().setSelectedZoomAmount(2.5);
             r.coordinator.zooms().setSelectedZoomEasing(false);
             r.coordinator.zooms().softenSelectedZoom();
             // Edges given in either order, the later one past the recording's last piece.
             r.coordinator.zooms().setSelectedZoomSpan(firstAtSpeed + 1.8, firstAtSpeed + 0.2);
         },
         5, "Cannot place zoom on top of another zoom.",
         [&](Session& r) {
             auto inspector = r.coordinator.zooms().selectedZoom();
             ASSERT_TRUE(inspector);
             EXPECT_EQ(inspector->id, r.recordingZoom);
             EXPECT_EQ(inspector->amount, 2.5);
             EXPECT_FALSE(inspector->isSmoothEasing);
             EXPECT_NEAR(inspector->softness, 0.33 / 0.68 + 0.2, 1e-9);
             const auto* zoom = zoomOf(r, r.recordingZoom);
             EXPECT_NEAR(zoom->span.start, 0.2, 1e-9);
             EXPECT_NEAR(zoom->span.end, 1.8, 1e-9);
         }},
        {"add a voice take",
         [&](Session& r) {
             r.voice =
                 TestSupport::blockOn(r.coordinator.audio().addAudio(*picked_ / "Voice.wav", "Voice", std::nullopt, 0));
         },
         1, "Added Voice.",
         [&](Session& r) {
             auto voice = r.coordinator.audio().audioClips();
             ASSERT_EQ(voice.size(), 1u);
             EXPECT_EQ(voice[0].id, r.voice);
             EXPECT_EQ(voice[0].name, "Voice");
             EXPECT_EQ(voice[0].start, 0);
             EXPECT_NEAR(voice[0].end, 1.5, 1e-6);
             EXPECT_EQ(r.coordinator.audio().selectedAudioClipID(), r.voice);
         }},
        {"add a song to the empty music row",
         [&](Session& r) { TestSupport::blockOn(r.coordinator.audio().addMusic(*picked_ / "Song.wav", "Song", 0)); }, 1,
         "Added Song to the music row.",
         [&](Session& r) {
             // The first song fills the video back to back, its last copy cut at the end.
             auto music = r.coordinator.audio().musicClips();
             double video = r.coordinator.timeline().outputDuration();
             ASSERT_EQ(music.size(), std::size_t(std::ceil(video / 2.5)));
             EXPECT_NEAR(music.back().end, video, 1e-6);
             EXPECT_EQ(music[0].volume, 0.25);
         }},
        {"trim the first song copy, then fit the music to the video",
         [&](Session& r) {
             auto first = r.coordinator.audio().musicClips().front().id;
             r.coordinator.audio().trimAudioClip(first, false, 1);
             TestSupport::blockOn(r.coordinator.audio().fitMusicToVideo(first));
         },
         2, "Fitted Song to the video.",
         [&](Session& r) {
             auto music = r.coordinator.audio().musicClips();
             double video = r.coordinator.timeline().outputDuration();
             ASSERT_EQ(music.size(), std::size_t(std::ceil(video / 2.5)));
             EXPECT_NEAR(music[0].end, 2.5, 1e-6); // the whole song again
             EXPECT_NEAR(music.back().end, video, 1e-6);
             auto repeats = r.coordinator.audio().musicRepeats();
             ASSERT_EQ(repeats.size(), music.size());
             EXPECT_EQ(repeats[music.back().id].index, int64_t(music.size() - 1));
         }},
        {"one clip's sound to every clip",
         [](Session& r) {
             auto clips = r.coordinator.clips().clips();
             r.coordinator.audio().setClipSound(clips[0].clipID, {0.3, true, 0.6, false, true});
             r.coordinator.audio().applySoundToAllClips(clips[0].clipID);
             // From the added file: its system audio and clean-up, and no microphone, which it does not have.
             auto fromFile = r.coordinator.clips().clips()[2].sound;
             fromFile.systemVolume = 0.8;
             r.coordinator.audio().setClipSound(clips[2].clipID, fromFile);
             r.coordinator.audio().applySoundToAllClips(clips[2].clipID);
         },
         4, "Fitted Song to the video.",
         [](Session& r) {
             auto clips = r.coordinator.clips().clips();
             // The microphone goes only from recording to recording.
             EXPECT_EQ(clips[1].sound, (TimelineRecordingSound{0.3, true, 0.8, false, true}));
             EXPECT_EQ(clips[0].sound, clips[1].sound);
             EXPECT_EQ(clips[2].sound, (TimelineRecordingSound{1, false, 0.8, false, true}));
         }},
        {"cursor, facecam and crop",
         [](Session& r) {
             auto& co = r.coordinator;
             co.look().setCursorStyle("no-such-style");
             co.look().setCursorSize(12);
             co.look().setCursorSmoothing("High");
             co.look().setCursorSmoothing("medium"); // not a name: nothing at all
             co.look().setFacecamShape("square");
             co.look().setFacecamAnchor("middle");
             co.look().setFacecamSizePercent(50);
             co.look().applyCrop({0.8, 0.8, 0.5, 0.5});
         },
         7, "Fitted Song to the video.",
         [](Session& r) {
             auto& co = r.coordinator;
             EXPECT_TRUE(co.look().cursorVisible());
             EXPECT_EQ(co.look().currentCursorStyle(), "system.white");
             EXPECT_EQ(co.look().cursorSize(), 8);
             EXPECT_EQ(co.look().cursorSmoothingName(), "High");
             EXPECT_EQ(co.look().facecamShape(), "square");
             EXPECT_EQ(co.look().facecamAnchor(), "bottom-right");
             EXPECT_EQ(co.look().facecamSizePercent(), 40);
             EXPECT_EQ(co.look().cropRect(), (Rect{0.5, 0.5, 0.5, 0.5}));
             EXPECT_TRUE(co.look().hasCrop());
             // The look reaches the saved state, without a step of undo.
             auto video = co.exportEditorState().video;
             ASSERT_TRUE(video && video->facecamSettings);
             EXPECT_EQ(video->facecamSettings->cornerRadius, 0);
             EXPECT_EQ(video->cursorOverlay.smoothing, 0.8);
         }},
        {"hide the camera on the second clip",
         [](Session& r) {
             r.coordinator.clips().setClipCameraLayout(r.coordinator.clips().clips()[1].clipID,
                                                       TimelineCameraLayout::hidden);
         },
         1, "Fitted Song to the video.",
         [](Session& r) {
             EXPECT_EQ(r.coordinator.clips().clips()[1].cameraLayout, TimelineCameraLayout::hidden);
             EXPECT_EQ(r.coordinator.clips().clips()[0].cameraLayout, TimelineCameraLayout::bubble);
         }},
        {"delete a zoom and the voice take together",
         [&](Session& r) {
             r.coordinator.zooms().selectZoom(r.sourceZoom);
             r.coordinator.clips().toggleSelected(TimelineSelectedItem::audio(r.voice));
             r.coordinator.clips().deleteSelectedItems();
         },
         3, "Deleted 2 items.",
         [&](Session& r) {
             EXPECT_FALSE(zoomOf(r, r.sourceZoom));
             EXPECT_TRUE(zoomOf(r, r.recordingZoom));
             EXPECT_TRUE(r.coordinator.audio().audioClips().empty());
         }},
    };

    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        int before = run.announced;
        step.act(run);
        EXPECT_EQ(run.announced - before, step.announcements);
        EXPECT_EQ(c.timeline().driver().state().statusMessage, step.status);
        step.check(run);
    }
}

// Two songs added at once, the second copied in while the first's copies are laid, fill the video once: the second
// follows the fill rather than laying another over it. All but one of the pool's threads are held, so the jobs run in
// the order they are asked for: the first song's copy, the second's, then the first song's laying.
TEST_F(EditorCoordinatorEditingRun, TwoSongsAddedAtOnceFillTheVideoOnceThenFollow) {
    Session run;
    auto files = TestSupport::copyEditorFixture(run.project.path());
    TestSupport::blockOn(run.coordinator.load(files.screenVideo));
    struct Hold {
        std::promise<void> release;
        ~Hold() { release.set_value(); } // however the test ends
    } hold;
    std::shared_future<void> released = hold.release.get_future().share();
    QThreadPool* pool = Platform::blockingPool();
    auto holding = std::make_shared<std::latch>(pool->maxThreadCount() - 1);
    for (int i = 1; i < pool->maxThreadCount(); ++i)
        pool->start([holding, released] {
            holding->count_down();
            released.wait();
        });
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return holding->try_wait(); }));
    auto& audio = run.coordinator.audio();
    auto first = audio.addMusic(*picked_ / "Song.wav", "Song", 0);
    auto second = audio.addMusic(*picked_ / "Song.wav", "Song", 0);
    TestSupport::blockOn(std::move(first));
    TestSupport::blockOn(std::move(second));
    const double video = run.coordinator.timeline().outputDuration();
    EXPECT_EQ(audio.musicClips().size(), std::size_t(std::ceil(video / 2.5)) + 1);
    EXPECT_NEAR(audio.musicTrackEnd(), video + 2.5, 1e-6);
}
