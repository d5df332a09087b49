// Voiceover takes on the coordinator: a take committed as one undoable edit, takes recovered from the markers an
// interruption left, the markers' removal only after a save, and the audio rows as an item of their own.

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AudioTrackPlayback.h"
#include "Editor/Session/EditorAutosave.h"
#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/Editor/TakeTestMedia.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace Editor;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class EditorCoordinatorVoiceover : public ::testing::Test {
protected:
    TakeTestMedia::Project project;
    EditorCoordinator& coordinator = project.coordinator;

    std::optional<QUuid> commit(const VoiceoverTakePlan& plan) {
        return TestSupport::blockOn(coordinator.voiceover().commitVoiceoverTake(plan));
    }
    // A plan at the time whose sound file holds `seconds` of sound (none for no file).
    VoiceoverTakePlan recorded(double time, std::optional<double> seconds) {
        VoiceoverTakePlan plan = coordinator.voiceover().planVoiceoverTake(time);
        if (seconds) TakeTestMedia::writeTone(plan.fileURL, *seconds);
        return plan;
    }
    const TimelineAudioClip* clip(const QUuid& id) const { return project.audioClip(id); }
    void writeMarker(const std::string& id, const std::string& bytes) const {
        std::ofstream(project.beside(id, "take.json")) << bytes;
    }
};

} // namespace

TEST_F(EditorCoordinatorVoiceover, ATakeBecomesOneUndoableVoiceoverClip) {
    VoiceoverTakePlan plan = recorded(1.5, 2.0);
    EXPECT_EQ(coordinator.voiceover().nextVoiceoverName(), "Voiceover 1");
    TimelineEditSnapshot before = project.snapshot();
    int announced = 0;
    QObject::connect(&coordinator, &EditorCoordinator::objectWillChange, &coordinator, [&] { ++announced; });

    auto id = commit(plan);
    ASSERT_TRUE(id);
    EXPECT_EQ(announced, 1);
    const TimelineAudioClip* added = clip(*id);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->source, plan.sourceID);
    EXPECT_EQ(added->start, 1.5);
    EXPECT_EQ(added->sourceStart, 0);
    EXPECT_NEAR(added->sourceEnd, 2.0, 0.05);
    EXPECT_EQ(added->speed, 1);
    EXPECT_EQ(added->voiceCleanup, std::nullopt);
    EXPECT_EQ(project.snapshot().audioSources.get().back(),
              (TimelineAudioSource{plan.sourceID, TimelineAudioSource::Kind::voiceover, "m4a", "Voiceover 1"}));
    EXPECT_EQ(coordinator.timeline().driver().state().statusMessage, "Added Voiceover 1.");
    EXPECT_EQ(coordinator.voiceover().nextVoiceoverName(), "Voiceover 2");

    // A take over the first one lands at its end; it follows the first take's voice clean-up.
    coordinator.timeline().driver().send(TimelineEditEvent::SetAudioClipCleanup{*id, true});
    auto second = commit(recorded(2.0, 1.0));
    ASSERT_TRUE(second);
    EXPECT_NEAR(clip(*second)->start, TimelineAudioTrack::end(*clip(*id)), 1e-9);
    EXPECT_EQ(clip(*second)->voiceCleanup, true);

    coordinator.timeline().driver().undo();
    coordinator.timeline().driver().undo();
    coordinator.timeline().driver().undo();
    EXPECT_EQ(project.snapshot(), before);
}

TEST_F(EditorCoordinatorVoiceover, ATakeWithoutUsableSoundChangesNothing) {
    std::ofstream(project.beside("garbage1", "m4a")) << "not sound";
    VoiceoverTakePlan garbage = coordinator.voiceover().planVoiceoverTake(0);
    garbage.fileURL = project.beside("garbage1", "m4a");
    for (const VoiceoverTakePlan& plan : {recorded(0, std::nullopt), recorded(0, 0.04), garbage}) {
        auto status = coordinator.timeline().driver().state().statusMessage;
        bool couldUndo = coordinator.timeline().driver().canUndo();
        EXPECT_EQ(commit(plan), std::nullopt) << plan.fileURL;
        EXPECT_EQ(project.snapshot().audioClips.size(), 0u);
        EXPECT_EQ(coordinator.timeline().driver().state().statusMessage, status);
        EXPECT_EQ(coordinator.timeline().driver().canUndo(), couldUndo);
    }
}

TEST_F(EditorCoordinatorVoiceover, PlanningNeedsARecording) {
    EditorCoordinator empty;
    try {
        empty.voiceover().planVoiceoverTake(1);
        FAIL() << "planned without a recording";
    } catch (const AddClipError& error) {
        EXPECT_EQ(std::string(error.what()), "Open a recording before adding a clip.");
    }
    EXPECT_EQ(TestSupport::blockOn(empty.voiceover().recoverInterruptedTakes()), VoiceoverRecovery());
    EXPECT_FALSE(TestSupport::blockOn(empty.voiceover().makeAudioTrackPlayback()).has_value());
}

TEST_F(EditorCoordinatorVoiceover, RecoveryCommitsEveryUnsavedTakeOrGivesItUp) {
    EXPECT_EQ(TestSupport::blockOn(coordinator.voiceover().recoverInterruptedTakes()), VoiceoverRecovery());

    auto saved = commit(recorded(0, 1.0));
    ASSERT_TRUE(saved);
    std::string savedID = project.snapshot().audioSources[0].id;
    writeMarker(savedID, R"({"name":"Voiceover 1","start":0})"); // its save was not followed by the deletion
    writeMarker("a1000000", R"({"name":"Voiceover 3","start":4.0})");
    TakeTestMedia::writeTone(project.beside("a1000000", "m4a"), 2.0);
    writeMarker("a2000000", R"({"name":"Voiceover 4","start":6.0})"); // no sound file
    writeMarker("a3000000", "not json");
    TakeTestMedia::writeTone(project.beside("a3000000", "m4a"), 1.0);
    writeMarker("a4000000", R"({"start":1})");
    TakeTestMedia::writeTone(project.beside("a4000000", "m4a"), 1.0);
    std::size_t sourcesBefore = project.snapshot().audioSources.size();

    VoiceoverRecovery recovery = TestSupport::blockOn(coordinator.voiceover().recoverInterruptedTakes());
    std::vector<std::string> messages{
        "Recovered Voiceover 3 from an interrupted recording.",
        "Voiceover 4 was interrupted before any of it reached the disk (under about 1.5 seconds), so it can't be "
        "recovered.",
        "Recovered A voiceover from an interrupted recording.", "Recovered A voiceover from an interrupted recording."};
    EXPECT_EQ(recovery.messages, messages);
    std::vector<fs::path> markers;
    for (std::string id : {"a1000000", "a2000000", "a3000000", "a4000000"})
        markers.push_back(project.beside(id, "take.json"));
    // The saved take's id is random, so it may sort anywhere among the others: the recovery lists them by name.
    markers.push_back(project.beside(savedID, "take.json"));
    std::sort(markers.begin(), markers.end());
    EXPECT_EQ(recovery.markersToRemove, markers);
    ASSERT_EQ(recovery.recoveredClipIDs.size(), 3u);
    EXPECT_EQ(project.snapshot().audioSources.size(), sourcesBefore + 3);
    for (const auto& marker : markers) EXPECT_TRUE(fs::exists(marker)) << "the recovery deletes nothing";

    const TimelineAudioClip* third = clip(recovery.recoveredClipIDs[0]);
    EXPECT_EQ(third->start, 4.0);
    EXPECT_EQ(third->source, "a1000000");
    // Unreadable markers: each at the end of the voice row as it is by then.
    const TimelineAudioClip* first = clip(recovery.recoveredClipIDs[1]);
    const TimelineAudioClip* second = clip(recovery.recoveredClipIDs[2]);
    EXPECT_NEAR(first->start, TimelineAudioTrack::end(*third), 1e-9);
    EXPECT_NEAR(second->start, TimelineAudioTrack::end(*first), 1e-9);

    // Each recovered take is its own undo step.
    coordinator.timeline().driver().undo();
    EXPECT_EQ(project.snapshot().audioSources.size(), sourcesBefore + 2);
}

TEST_F(EditorCoordinatorVoiceover, AMarkerGoesOnlyOnceTheProjectIsSavedWithItsTake) {
    VoiceoverTakePlan plan = recorded(0, 1.0);
    std::ofstream(plan.markerURL) << plan.markerData;
    ASSERT_TRUE(commit(plan));

    TestSupport::TempDir projects;
    ProjectStore store(projects.path());
    std::string projectId = Platform::newUuidString();
    store.create({project.primary.string(), std::nullopt, std::nullopt, std::nullopt, "screen"}, projectId, "screen",
                 "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    // A project whose document is gone cannot be saved.
    EditorAutosave failing(store, Platform::newUuidString(), &coordinator, 800ms);
    EXPECT_FALSE(TestSupport::blockOn(
        VoiceoverTakes::removeMarkersOnceSaved([&] { return failing.flush(); }, {plan.markerURL})));
    EXPECT_TRUE(fs::exists(plan.markerURL)) << "a failed save keeps the marker";

    EditorAutosave autosave(store, projectId, &coordinator, 800ms);
    EXPECT_TRUE(TestSupport::blockOn(
        VoiceoverTakes::removeMarkersOnceSaved([&] { return autosave.flush(); }, {plan.markerURL})));
    EXPECT_FALSE(fs::exists(plan.markerURL));
    auto stored = store.editorState(projectId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->timelineEdits.audioSources.get().back().id, plan.sourceID) << "the take is in the saved project";
}

TEST_F(EditorCoordinatorVoiceover, TheAudioRowsPlayOnTheirOwn) {
    EXPECT_FALSE(TestSupport::blockOn(coordinator.voiceover().makeAudioTrackPlayback()).has_value())
        << "both rows empty";

    TakeTestMedia::writeTone(project.beside("song0001", "m4a"), 3.0);
    TimelineAudioClip music;
    music.id = QUuid::createUuid();
    music.source = "song0001";
    music.start = 6.0; // runs on past the end of the 8 s video
    music.sourceEnd = 3.0;
    coordinator.timeline().driver().send(
        TimelineEditEvent::AddMusicClips{{music}, {"song0001", TimelineAudioSource::Kind::file, "m4a", "Song"}});
    auto playback = TestSupport::blockOn(coordinator.voiceover().makeAudioTrackPlayback());
    ASSERT_TRUE(playback);
    EXPECT_TRUE(playback->item.hasAudio());
    EXPECT_FALSE(playback->item.hasVideo());
    EXPECT_NEAR(playback->item.playableDuration().seconds(), 9.0, 0.05);
    EXPECT_FALSE(playback->assets.empty());
}
