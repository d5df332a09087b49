#include "Editor/Session/EditorOpening.h"

#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"

#include "Platform/foundation/TextFormat.h"
#include "tests/Editor/CoordinatorTestMedia.h"
#include "tests/support/BlockOn.h"
#include "tests/support/Fifo.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

// While a test watches a path, each look at it (the lstat with which every file from elsewhere is opened) is counted
// by the thread it came from.
std::atomic<const char*> watchedPath = nullptr;
std::thread::id watchingThread;
std::atomic<int> looksOnWatchingThread = 0;
std::atomic<int> looksElsewhere = 0;

class LookWatch {
public:
    explicit LookWatch(const std::filesystem::path& path) : path_(path.string()) {
        watchingThread = std::this_thread::get_id();
        looksOnWatchingThread = 0;
        looksElsewhere = 0;
        watchedPath = path_.c_str();
    }
    ~LookWatch() { watchedPath = nullptr; }
    LookWatch(const LookWatch&) = delete;
    LookWatch& operator=(const LookWatch&) = delete;

private:
    std::string path_;
};

} // namespace

// Every lstat of this test program comes here first; the system's own then does the work.
extern "C" int lstat(const char* path, struct stat* info) noexcept {
    using Lstat = int (*)(const char*, struct stat*);
    static const auto system = reinterpret_cast<Lstat>(dlsym(RTLD_NEXT, "lstat"));
    const char* watched = watchedPath.load();
    if (watched && std::strcmp(path, watched) == 0)
        ++(std::this_thread::get_id() == watchingThread ? looksOnWatchingThread : looksElsewhere);
    return system(path, info);
}

namespace {

using Editor::EditorLoadPhase;
using Editor::EditorOpening;
using Editor::TimelineEditEvent;

class EditorOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.create({CoordinatorTestMedia::recording().string(), std::nullopt, std::nullopt, std::nullopt, "a.b"},
                     projectId, "a.b", "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    }
    std::optional<EditorOpening> open(EditorLoadPhase phase, std::optional<std::string> id = std::nullopt,
                                      std::function<void(Editor::EditorCoordinator&)> edit = {}) {
        return TestSupport::blockOn(
            Editor::openEditor({CoordinatorTestMedia::recording(), std::move(id), std::nullopt, std::nullopt}, phase,
                               store, std::move(edit)));
    }
    // A save replaces the document with a new file.
    std::filesystem::file_time_type documentWritten() const {
        return std::filesystem::last_write_time(projects / (projectId + ".json"));
    }

    TestSupport::TempDir projects;
    Editor::ProjectStore store{projects.path()};
    std::string projectId = Platform::newUuidString();
};

TEST_F(EditorOpeningTest, aFailedPhaseOrAnUnreadableRecordingOpensNothing) {
    EXPECT_FALSE(open(EditorLoadPhase::failed));
    EXPECT_FALSE(TestSupport::blockOn(
        Editor::openEditor({CoordinatorTestMedia::folder() / "sound.m4a", std::nullopt, std::nullopt, std::nullopt},
                           EditorLoadPhase::ready, std::nullopt)));
}

TEST_F(EditorOpeningTest, aFifoForARecordingOpensNothingWithoutWaitingForAWriter) {
    TestSupport::Fifo fifo(projects / "Take.mp4");
    EXPECT_TRUE(fifo.endsWithoutAWriter([&] {
        EXPECT_FALSE(TestSupport::blockOn(Editor::openEditor({fifo.path(), std::nullopt, std::nullopt, std::nullopt},
                                                             EditorLoadPhase::ready, std::nullopt)));
    }));
}

TEST_F(EditorOpeningTest, automaticZoomsAreGeneratedUnlessAnalyzing) {
    auto analyzing = open(EditorLoadPhase::analyzing);
    ASSERT_TRUE(analyzing);
    EXPECT_FALSE(analyzing->coordinator->zooms().autoZoomTelemetryProblem());
    EXPECT_FALSE(analyzing->autosave);

    // The recording's pointer track is an empty file: the generation ran and found it unreadable.
    auto ready = open(EditorLoadPhase::ready);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->coordinator->zooms().autoZoomTelemetryProblem(), Editor::AutoZoomTelemetryProblem::unreadable);
    EXPECT_FALSE(ready->coordinator->timeline().driver().canUndo());
    // The preview is ready to play the whole edited output.
    ASSERT_TRUE(ready->playback);
    EXPECT_DOUBLE_EQ(ready->playback->outputDuration, ready->coordinator->timeline().outputDuration());
}

TEST_F(EditorOpeningTest, theSavedEditIsRestoredAndOpeningSavesNothing) {
    {
        auto first = open(EditorLoadPhase::ready, projectId, [](Editor::EditorCoordinator& coordinator) {
            coordinator.timeline().driver().send(
                TimelineEditEvent::SplitClip{1.0, coordinator.timeline().recording()->duration});
        });
        ASSERT_TRUE(first && first->autosave);
        ASSERT_TRUE(TestSupport::blockOn(first->autosave->flush()));
    }
    auto saved = documentWritten();

    std::optional<std::size_t> clipsSeenByEdit;
    std::optional<Editor::EditorOpening> reopened;
    {
        // The document is read under the store's lock, which another process may hold: never on the main thread.
        LookWatch watch(projects / (projectId + ".json"));
        reopened = open(EditorLoadPhase::ready, projectId, [&](Editor::EditorCoordinator& coordinator) {
            clipsSeenByEdit = coordinator.timeline().clipSourceRanges().size();
        });
        EXPECT_GT(looksElsewhere.load(), 0) << "the document was not read at all";
        EXPECT_EQ(looksOnWatchingThread.load(), 0) << "the document was read on the main thread";
    }
    ASSERT_TRUE(reopened && reopened->autosave);
    EXPECT_EQ(clipsSeenByEdit, 2u);
    EXPECT_FALSE(reopened->coordinator->timeline().driver().canUndo());
    EXPECT_TRUE(TestSupport::blockOn(reopened->autosave->flush()));
    EXPECT_EQ(reopened->autosave->status(), Editor::EditorAutosave::Status::idle());
    EXPECT_EQ(documentWritten(), saved);
}

TEST_F(EditorOpeningTest, theCursorDefaultsOfTheRequestAreApplied) {
    auto opened = TestSupport::blockOn(Editor::openEditor(
        {CoordinatorTestMedia::recording(), std::nullopt, true, std::nullopt}, EditorLoadPhase::ready, std::nullopt));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->coordinator->exportEditorState().video->cursorOverlay.isVisible);
}

TEST_F(EditorOpeningTest, anInterruptedTakeIsRecoveredAndItsMarkerGoesOnlyOnceSaved) {
    TestSupport::TempDir folder;
    auto recording = folder / "rec.mp4";
    std::filesystem::copy_file(CoordinatorTestMedia::plainRecording(), recording);
    Editor::EditorCoordinator planner;
    TestSupport::blockOn(planner.load(recording));
    auto take = planner.voiceover().planVoiceoverTake(0.5);
    std::ofstream(take.markerURL, std::ios::binary) << take.markerData;
    ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000", "-t", "1", "-c:a",
                                      "aac", QString::fromStdString(take.fileURL.string())}),
              "");

    // Without the project's document the save fails: the take is in the timeline, its marker stays.
    auto unsaved = TestSupport::blockOn(Editor::openEditor(
        {recording, Platform::newUuidString(), std::nullopt, std::nullopt}, EditorLoadPhase::ready, store));
    ASSERT_TRUE(unsaved);
    EXPECT_EQ(unsaved->recovery.recoveredClipIDs.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(take.markerURL));

    auto saved = TestSupport::blockOn(
        Editor::openEditor({recording, projectId, std::nullopt, std::nullopt}, EditorLoadPhase::ready, store));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->recovery.recoveredClipIDs.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(take.markerURL));
    EXPECT_EQ(saved->autosave->status(), Editor::EditorAutosave::Status::saved());
}

// A pointer track of `samples` samples at 60 a second over the 160 × 120 recording, with two double clicks early on.
std::string pointerTrack(int samples) {
    std::string text = R"({"width": 160, "height": 120, "clicks": [)"
                       R"({"x": 40, "y": 30, "timestamp": 400, "button": "left", "clickCount": 2},)"
                       R"({"x": 120, "y": 90, "timestamp": 1300, "button": "left", "clickCount": 2}], "samples": [)";
    for (int i = 0; i < samples; ++i) {
        if (i > 0) text += ",";
        text += R"({"x": )" + std::to_string(i % 160) + R"(, "y": )" + std::to_string(i % 120) + R"(, "timestamp": )" +
                std::to_string(i * 1000 / 60) + R"(, "cursorType": "arrow"})";
    }
    return text + "]}";
}

// A take in `folder` with a pointer track of `samples` samples beside it: its screen video.
std::filesystem::path takeWithPointerTrack(const std::filesystem::path& folder, int samples) {
    auto recording = folder / "take.mp4";
    std::filesystem::copy_file(CoordinatorTestMedia::plainRecording(), recording);
    std::ofstream(Editor::AutoZoomTelemetry::fileOf(recording), std::ios::binary) << pointerTrack(samples);
    return recording;
}

// The pointer track of a take of hours is tens of megabytes, whose parsing takes minutes: the opening reads and parses
// it on the pool, and the automatic zooms are those a track read where they are made gives.
TEST_F(EditorOpeningTest, thePointerTrackIsReadOffTheMainThread) {
    TestSupport::TempDir folder;
    auto recording = takeWithPointerTrack(folder.path(), 120);

    LookWatch watch(Editor::AutoZoomTelemetry::fileOf(recording));
    auto opened = TestSupport::blockOn(Editor::openEditor({recording, std::nullopt, std::nullopt, std::nullopt},
                                                          EditorLoadPhase::ready, std::nullopt));
    ASSERT_TRUE(opened);
    EXPECT_GT(looksElsewhere.load(), 0) << "the track was not read at all";
    EXPECT_EQ(looksOnWatchingThread.load(), 0) << "the track was read on the main thread";

    Editor::EditorCoordinator readHere;
    TestSupport::blockOn(readHere.load(recording));
    readHere.zooms().generateAutoZooms("balanced");
    const auto zooms = opened->coordinator->timeline().snapshot().contentOnly().zoomRegions;
    EXPECT_FALSE(zooms.get().empty());
    EXPECT_EQ(zooms, readHere.timeline().snapshot().contentOnly().zoomRegions);
}

// The track read for the automatic zooms is the one the preview draws the pointer from, and the export too: opening
// parses the file once.
TEST_F(EditorOpeningTest, thePointerTrackIsReadOnceForZoomsPreviewAndExport) {
    TestSupport::TempDir folder;
    auto recording = takeWithPointerTrack(folder.path(), 120);

    LookWatch watch(Editor::AutoZoomTelemetry::fileOf(recording));
    auto opened = TestSupport::blockOn(
        Editor::openEditor({recording, std::nullopt, true, false}, EditorLoadPhase::ready, std::nullopt));
    ASSERT_TRUE(opened && opened->playback);
    ASSERT_TRUE(opened->playback->videoComposition) << "the pointer is drawn";
    EXPECT_EQ(looksElsewhere.load() + looksOnWatchingThread.load(), 1);

    const auto options = opened->coordinator->exporter().makeVisualOptions();
    ASSERT_TRUE(options.cursorTelemetry);
    EXPECT_EQ(options.cursorTelemetry->samples.size(), 120u);
}

} // namespace
