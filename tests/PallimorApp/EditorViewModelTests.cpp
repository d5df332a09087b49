// The editor view model over the shared fixture: its state, the after-edit fan-out, the numbered preview
// rebuilds, the loaders and the voiceover take bridge. Playback with sound is in EditorViewModelEnvTests.

#include "Editor/Audio/SoundLevelCache.h"
#include "Editor/Audio/SoundLevelLoading.h"
#include "Editor/Captions/TranscriptCache.h"
#include "Editor/Foundation/BackgroundWork.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorTimelineBindings.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Timeline/TimelineLayout.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/PallimorApp/TimelineItemReadings.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/OwnCacheFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnderstatedPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using App::EditorViewModel;
using EditorViewModelTest::modelDeadlineMs;
using EditorViewModelTest::OpenedFixture;
using TestSupport::pumpUntil;

TEST(EditorViewModel, AThumbnailKeyNamesTheSourceAndTheNearestTenth) {
    struct Case {
        std::optional<std::string> source;
        double start;
        const char* key;
    };
    for (const auto& c : {Case{std::nullopt, 12.5, "recording@125"}, Case{std::nullopt, 12.54, "recording@125"},
                          Case{std::nullopt, 12.56, "recording@126"}, Case{"ab12cd34", 0.05, "ab12cd34@1"},
                          Case{std::nullopt, 0, "recording@0"}}) {
        Editor::EditorClip clip;
        clip.sourceID = c.source;
        clip.sourceStart = c.start;
        EXPECT_EQ(App::EditorSoundModel::thumbnailKey(clip), c.key) << c.start;
    }
}

TEST(EditorViewModel, TheFailedWindowHasNothingToPlayOrShow) {
    auto model = EditorViewModel::failed({"Title", "Detail", "/nowhere.mp4"}, std::nullopt);
    EXPECT_EQ(model->phase(), Editor::EditorLoadPhase::failed);
    EXPECT_DOUBLE_EQ(model->timelineView().lastDuration(), 30);
    EXPECT_DOUBLE_EQ(model->timelineLength(), 0);
    EXPECT_FALSE(model->showsVoiceRow());
    EXPECT_FALSE(model->showsMusicRow());
    model->playback().togglePlay();
    model->afterEdit();
    EXPECT_FALSE(model->playback().isPlaying());
    EXPECT_EQ(model->playback().latestGeneration(), 0u);
}

// The recording opened but its edit plays a file that is not there: the window names that file and does not call the
// recording incomplete.
namespace {

// A saved edit of the recording whose one clip, `end` seconds long, is of the added source `source`.
Editor::TimelineEditSnapshot clipOf(const Editor::TimelineSource& source, double end) {
    Editor::TimelineEditSnapshot edits;
    Editor::TimelineClip added;
    added.id = QUuid::createUuid();
    added.end = end;
    added.source = source.id;
    edits.clipList = Editor::SharedList<Editor::TimelineClip>({added});
    edits.sources = std::vector<Editor::TimelineSource>{source};
    return edits;
}

// The editor's model opening the fixture's take as a project of a store in `projects`, saved with `edits`.
std::unique_ptr<EditorViewModel> openProject(const TestSupport::EditorFixtureFiles& files,
                                             const std::filesystem::path& projects,
                                             const Editor::TimelineEditSnapshot& edits) {
    Editor::ProjectStore store(projects);
    std::string id = Platform::newUuidString();
    store.create({files.screenVideo.string(), std::nullopt, std::nullopt, std::nullopt, "take"}, id, "take",
                 "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    store.writeEditorState({edits, std::nullopt}, id);
    EditorViewModel::Opening opening;
    opening.screenVideo = files.screenVideo;
    opening.sourceName = "take";
    opening.projectId = id;
    return TestSupport::blockOn(
        EditorViewModel::make(opening, EditorViewModel::LoadPhase::ready, std::nullopt, 0, false, store, false));
}

} // namespace

TEST(EditorViewModel, AProjectWhoseEditCannotBePlayedSaysWhatFailed) {
    TestSupport::TempDir folder, projects;
    auto files = TestSupport::copyEditorFixture(folder.path());
    auto model = openProject(files, projects.path(),
                             clipOf({"S1", Editor::TimelineSource::Kind::file, "mp4", std::nullopt, "Gone"}, 2));
    EXPECT_EQ(model->phase(), Editor::EditorLoadPhase::failed);
    ASSERT_TRUE(model->failure());
    EXPECT_EQ(model->failure()->title, "This project couldn't be opened");
    EXPECT_EQ(model->failure()->detail,
              "The added clip \u201CGone\u201D is missing from the project folder. Your recording is untouched.");
}

// A recording, its camera's movie or a clip added to it whose codec holds a picture larger than the editor takes,
// behind a 320 × 240 header: the window says which movie and how large it is, rather than calling the recording
// incomplete or the clip unreadable, and nothing of that size is made.
TEST(EditorViewModel, AProjectWithAPictureTooLargeSaysHowLarge) {
    const std::string size = " is 16000 \u00d7 16000 pixels: Pallimor takes movies of up to 35.6 million pixels, at "
                             "most 16384 on a side.";
    enum class Movie { recording, facecam, addedClip };
    for (Movie movie : {Movie::recording, Movie::facecam, Movie::addedClip}) {
        SCOPED_TRACE(int(movie));
        TestSupport::TempDir folder, projects;
        auto files = TestSupport::copyEditorFixture(folder.path());
        Editor::TimelineEditSnapshot edits;
        const Editor::TimelineSource huge{"S1", Editor::TimelineSource::Kind::file, "mov", std::nullopt, "Huge"};
        const TestSupport::UnderstatedMovie understated{TestSupport::UnderstatedMovie::Codec::motionJpeg, 16000, 16000};
        if (movie == Movie::recording) TestSupport::makeUnderstatedMovie(files.screenVideo, understated);
        if (movie == Movie::facecam) TestSupport::makeUnderstatedMovie(files.facecam, understated);
        if (movie == Movie::addedClip) {
            TestSupport::makeUnderstatedMovie(*Editor::ProjectSourceFiles::videoFile(files.screenVideo, huge),
                                              understated);
            edits = clipOf(huge, 0.03);
        }
        auto model = openProject(files, projects.path(), edits);
        EXPECT_EQ(model->phase(), Editor::EditorLoadPhase::failed);
        ASSERT_TRUE(model->failure());
        auto movieNamed = [&](const std::filesystem::path& file) {
            return "The movie \u201C" + file.filename().string() + "\u201D" + size + " Your original is untouched.";
        };
        switch (movie) {
        case Movie::recording:
        case Movie::facecam:
            EXPECT_EQ(model->failure()->title, "This recording couldn't be opened");
            EXPECT_EQ(model->failure()->detail,
                      movieNamed(movie == Movie::recording ? files.screenVideo : files.facecam));
            break;
        case Movie::addedClip:
            EXPECT_EQ(model->failure()->title, "This project couldn't be opened");
            EXPECT_EQ(model->failure()->detail,
                      "The added clip \u201CHuge\u201D" + size + " Your recording is untouched.");
            break;
        }
    }
}

TEST(EditorViewModel, OpeningLoadsTheRecordingsLevelsAndThumbnails) {
    OpenedFixture model;
    EXPECT_EQ(model->phase(), Editor::EditorLoadPhase::ready);
    EXPECT_NEAR(model->timelineLength(), 6, 0.05);
    EXPECT_DOUBLE_EQ(model->timelineView().lastDuration(), 30);
    ASSERT_TRUE(pumpUntil([&] { return model->sound().levels().count("primary") == 1; }, modelDeadlineMs));
    auto clips = model->coordinator()->clips().clips();
    ASSERT_FALSE(clips.empty());
    EXPECT_TRUE(model->sound().hasWaveform(clips[0]));
    EXPECT_FALSE(model->sound().isLoadingWaveform(clips[0]));
    auto thumbnail = model->sound().thumbnail(clips[0]);
    ASSERT_TRUE(thumbnail);
    EXPECT_LE(thumbnail->height(), 112);
}

namespace {

// Holds every reading of sound levels on its pool thread until the test lets them go (or, should the window wait for
// the reading, until a long bound passes, so that the test fails rather than hangs).
class HeldSoundReadings {
public:
    HeldSoundReadings() {
        auto released = released_.get_future().share();
        auto arrived = arrived_;
        Editor::SoundLevelLoading::setReadGate([released, arrived] {
            ++*arrived;
            released.wait_for(std::chrono::milliseconds(modelDeadlineMs / 4));
        });
    }
    ~HeldSoundReadings() {
        release();
        Editor::SoundLevelLoading::setReadGate({});
    }
    void release() {
        if (!isReleased_) released_.set_value();
        isReleased_ = true;
    }
    int arrived() const { return *arrived_; }

private:
    std::promise<void> released_;
    bool isReleased_ = false;
    std::shared_ptr<std::atomic<int>> arrived_ = std::make_shared<std::atomic<int>>(0);
};

// The first clip's reading on a timeline drawn from the model.
QString firstClipReading(const EditorViewModel& model) {
    App::EditorTimelineView view(App::EditorTimelineBindings::state(model, false), {}, App::PMPalette::light(),
                                 App::EditorPalette::light());
    view.resize(1512, 220);
    QAccessibleInterface* clip = TestSupport::timelineItemReading(view, "Clip 1,");
    return clip ? clip->text(QAccessible::Name) : QString();
}

} // namespace

// An hour of sound takes seconds to read: the window opens without waiting for it, its clip's row says the sound is
// being read (in its badge and to a screen reader), and the waveform fills in once the reading ends.
TEST(EditorViewModel, TheWindowOpensBeforeItsSoundIsReadAndTheRowFillsInAfter) {
    HeldSoundReadings held;
    OpenedFixture model;
    ASSERT_TRUE(pumpUntil([&] { return held.arrived() == 1; }, modelDeadlineMs));
    EXPECT_FALSE(model->sound().levels().count("primary")) << "the window waited for its sound";
    const auto reading = App::EditorTimelineBindings::state(*model, false);
    ASSERT_FALSE(reading.clips.empty());
    EXPECT_TRUE(reading.clips[0].loading);
    EXPECT_EQ(App::TimelineLayout::badgeText(reading.clips[0]), "Reading sound\u2026");
    EXPECT_TRUE(firstClipReading(*model).endsWith(", reading sound")) << firstClipReading(*model).toStdString();
    // The window is in use meanwhile.
    model->playback().seek(2);
    EXPECT_DOUBLE_EQ(model->playback().currentTime(), 2);

    held.release();
    ASSERT_TRUE(pumpUntil([&] { return model->sound().loadingWaveforms().empty(); }, modelDeadlineMs));
    EXPECT_TRUE(model->sound().hasWaveform(model->coordinator()->clips().clips()[0]));
    const auto read = App::EditorTimelineBindings::state(*model, false);
    EXPECT_FALSE(read.clips[0].loading);
    EXPECT_EQ(App::TimelineLayout::badgeText(read.clips[0]), "");
    EXPECT_FALSE(firstClipReading(*model).contains("reading"));
}

// The window closes while its sound is read: the reading stops on the pool without decoding the sound (so it keeps
// nothing for a next opening), and its answer finds nobody to give it to.
TEST(EditorViewModel, AWindowClosedWhileItsSoundIsReadStopsTheReading) {
    TestSupport::OwnCacheFolder cache;
    HeldSoundReadings held;
    OpenedFixture fixture;
    ASSERT_TRUE(pumpUntil([&] { return held.arrived() == 1; }, modelDeadlineMs));
    fixture.model.reset(); // its files stay
    held.release();
    Editor::BackgroundWork::pool().waitForDone();
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(Editor::SoundLevelCache::standardFolder(), error) || error)
        << "the closed window's sound was read to the end";
    // What must not happen as the answer comes back: a touch of the closed window.
    TestSupport::pumpFor(100);
}

namespace {

// A cut every tenth of a second of the fixture's six: 60 clips, each from its own tenth of the recording.
void cutEveryTenth(Editor::EditorCoordinator& coordinator) {
    for (int tenth = 59; tenth > 0; --tenth) coordinator.clips().splitAtOutputTime(tenth / 10.0);
}

} // namespace

TEST(EditorViewModel, ALongEditOpensWithItsFirstThumbnailsAndLoadsTheOthersAfter) {
    OpenedFixture model(cutEveryTenth);
    const std::size_t clips = model->coordinator()->clips().clips().size();
    ASSERT_EQ(clips, 60u);
    EXPECT_LT(model->sound().thumbnails().size(), clips) << "the window waited for every clip's picture";
    EXPECT_TRUE(pumpUntil([&] { return model->sound().thumbnails().size() == clips; }, modelDeadlineMs));
}

TEST(EditorViewModel, ThumbnailsOfManyNewClipsAreAnnouncedAFewAtATime) {
    OpenedFixture model;
    int changes = 0;
    QObject::connect(&model->sound(), &App::EditorSoundModel::changed, [&] { ++changes; });
    cutEveryTenth(*model->coordinatorOutsideWindow());
    model->afterEdit();
    ASSERT_TRUE(pumpUntil([&] { return model->sound().thumbnails().size() == 60; }, modelDeadlineMs));
    // Each change rebuilds the timeline's whole state: one a picture cost a long edit the square of its clips. A
    // twentieth of the clips at a time, and the recording's audio roles.
    EXPECT_LE(changes, 22);
}

TEST(EditorViewModel, AnEditThatShortensTheTimelineBelowThePlayheadBringsItBack) {
    OpenedFixture model;
    model->playback().seek(5.5);
    model->coordinatorOutsideWindow()->timeline().deleteOutputSpan(1, 3);
    model->afterEdit();
    EXPECT_NEAR(model->playback().currentTime(), model->timelineLength(), 1e-9);
    EXPECT_NEAR(model->timelineLength(), 4, 0.05);
    double before = model->playback().currentTime();
    model->coordinatorOutsideWindow()->timeline().undo();
    model->afterEdit();
    EXPECT_DOUBLE_EQ(model->playback().currentTime(), before); // a longer timeline leaves the playhead alone
}

TEST(EditorViewModel, OnlyTheNewestOfOverlappingRebuildsInstallsItsPreview) {
    OpenedFixture model;
    std::vector<std::uint64_t> installed;
    std::vector<std::uint64_t> superseded; // installed while a newer rebuild had already started
    QObject::connect(&model->playback(), &App::EditorPlaybackModel::previewInstalled, [&](std::uint64_t generation) {
        installed.push_back(generation);
        // A rebuild may end before the next edit starts one (its read finished before it suspended): it was the
        // newest then, and installing it is right.
        if (generation != model->playback().latestGeneration()) superseded.push_back(generation);
    });
    for (double at : {1.0, 2.0, 3.0}) {
        model->coordinatorOutsideWindow()->clips().splitAtOutputTime(at);
        model->afterEdit();
    }
    EXPECT_EQ(model->playback().latestGeneration(), 3u);
    ASSERT_TRUE(pumpUntil([&] { return !model->playback().isRebuilding(); }, modelDeadlineMs));
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(installed.back(), 3u);
    EXPECT_TRUE(superseded.empty()) << "an older rebuild installed its item after a newer one began";
    EXPECT_EQ(model->playback().installedGeneration(), 3u);
    // Each clip's thumbnail is made once, whichever edit's load reached it first.
    ASSERT_TRUE(pumpUntil([&] { return model->sound().thumbnails().size() == 4; }, modelDeadlineMs));
}

TEST(EditorViewModel, TheAutosavesLastFailureStaysUntilASave) {
    OpenedFixture model;
    TestSupport::TempDir store;
    Editor::EditorAutosave autosave(Editor::ProjectStore(store.path()), "P", model->coordinatorOutsideWindow(),
                                    std::chrono::milliseconds(800));
    model->attachAutosave(&autosave);
    using Status = Editor::EditorAutosave::Status;
    emit autosave.statusChanged(Status::saving());
    EXPECT_FALSE(model->notices().autosaveFailure());
    emit autosave.statusChanged(Status::failed("disk full"));
    emit autosave.statusChanged(Status::saving());
    EXPECT_EQ(model->notices().autosaveFailure(), "disk full");
    emit autosave.statusChanged(Status::saved());
    EXPECT_FALSE(model->notices().autosaveFailure());
}

TEST(EditorViewModel, ALiveTakeGrowsTheTimelineAndMovesThePlayhead) {
    OpenedFixture model;
    model->beginVoiceoverTake(5, false);
    EXPECT_TRUE(model->playback().isRecordingTake());
    EXPECT_TRUE(model->showsVoiceRow());
    model->advanceVoiceoverTake(3, {0.5f, 0.1f, 0.001f, 1.0f, NAN});
    ASSERT_TRUE(model->liveTake());
    const auto& levels = model->liveTake()->levels;
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_NEAR(levels[0], 0.9995, 0.001);
    EXPECT_NEAR(levels[1], 0.682, 0.001);
    EXPECT_DOUBLE_EQ(levels[2], 0);
    EXPECT_DOUBLE_EQ(levels[3], 1);
    EXPECT_DOUBLE_EQ(levels[4], 0);
    EXPECT_DOUBLE_EQ(model->liveTake()->peak(0, 2), levels[0]);
    EXPECT_DOUBLE_EQ(model->playback().currentTime(), 8);
    EXPECT_DOUBLE_EQ(model->timelineLength(), 8);
    model->endVoiceoverTake();
    EXPECT_FALSE(model->playback().isRecordingTake());
    EXPECT_FALSE(model->playback().isPlaying());
    EXPECT_TRUE(model->liveTake()); // drawn until the commit

    // A take whose file never came cannot be committed: it leaves the timeline and the tab stays.
    auto plan = model->coordinator()->voiceover().planVoiceoverTake(5);
    auto clip = TestSupport::blockOn(model->commitVoiceoverTake(plan));
    EXPECT_FALSE(clip);
    EXPECT_FALSE(model->liveTake());
    EXPECT_EQ(model->activeTab(), App::EditorInspectorTab::zoom);
}

// A committed take's marker goes once the project is saved with it, and only then may its captions be made: no edit
// follows to start them, so the commit itself does, and an export waits for them no longer than they take.
TEST(EditorViewModel, ACommittedTakesCaptionsStartOnceItsMarkerGoes) {
    OpenedFixture model;
    TestSupport::TempDir projects;
    EditorViewModelTest::saveWithCaptions(*model, projects.path());
    auto& captions = model->captionJobs();
    using Kind = Editor::CaptionJobs::Status::Kind;
    ASSERT_TRUE(
        pumpUntil([&] { return !captions.isRunning() && captions.status().kind == Kind::ready; }, modelDeadlineMs));

    // A take as the voiceover window leaves it: its sound, and its marker until the project is saved with it. Its
    // transcript waits in its cache file.
    auto plan = model->coordinator()->voiceover().planVoiceoverTake(1);
    auto error = TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000", "-t", "1", "-c:a",
                                         "aac", TestSupport::arg(plan.fileURL)});
    ASSERT_EQ(error, "");
    std::ofstream(plan.markerURL) << plan.markerData;
    const auto screen = model->coordinator()->timeline().recording()->screenVideo;
    const auto track = Editor::TimelineTranscriptTrack::audio;
    const auto cache = *Editor::ProjectSourceFiles::transcriptCache(screen, plan.sourceID, track);
    Editor::CaptionTarget take{plan.sourceID, track, plan.fileURL, 0, plan.name, cache};
    Editor::TranscriptCache::write(take, {plan.sourceID, track, "en-US", {{0.2, 0.6, "take"}}});
    ASSERT_TRUE(TestSupport::blockOn(model->commitVoiceoverTake(plan)));
    ASSERT_FALSE(std::filesystem::exists(plan.markerURL)) << "the saved take keeps its marker";

    ASSERT_TRUE(pumpUntil([&] { return !captions.isRunning(); }, modelDeadlineMs));
    EXPECT_EQ(captions.status().kind, Kind::ready);
    EXPECT_TRUE(TestSupport::blockOn(model->coordinatorOutsideWindow()->missingCaptionTargets()).empty())
        << "the take's captions never started";
    EXPECT_NO_THROW(TestSupport::blockOn(model->coordinatorOutsideWindow()->captions().requireCaptionsReady()));
}

TEST(EditorViewModel, TheTimelinesZoomFollowsItsLength) {
    OpenedFixture model;
    model->timelineView().setZoom(10, std::nullopt);
    EXPECT_DOUBLE_EQ(model->timelineView().zoom(), 10);
    model->timelineView().setPointer(std::nullopt);
    EXPECT_FALSE(model->timelineView().magnify(1));
    model->timelineView().setPointer(std::pair{0.5, 800.0});
    EXPECT_TRUE(model->timelineView().magnify(1));
    EXPECT_DOUBLE_EQ(model->timelineView().zoom(), 20);
    model->playback().stepPlayhead(100);
    EXPECT_NEAR(model->playback().currentTime(), model->timelineLength(), 1e-9);
}
