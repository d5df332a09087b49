// What the editor's view model asks the coordinator about a project's sound sources: which kinds of sound each
// source holds, and the project as the voice clean-up queue reads it.

#include "Editor/Audio/VoiceCleanupJobs.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Project/RecordingAudioTracks.h"
#include "tests/Editor/VoiceTestMedia.h"
#include "tests/support/BlockOn.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

using namespace Editor;
namespace fs = std::filesystem;
using Roles = EditorCoordinator::AudioRoles;

namespace {

std::string addClip(EditorCoordinator& coordinator, const fs::path& file, EditorCoordinator::AddedClipKind kind) {
    auto id = TestSupport::blockOn(
        coordinator.clips().addClip(file, kind, "Clip", std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt));
    if (!id) throw std::runtime_error("the clip was refused");
    return coordinator.timeline().driver().state().snapshot.sources.get().back().id;
}

} // namespace

TEST(EditorCoordinatorSoundSources, AudioRolesOfEachSource) {
    TestSupport::TempDir folder;
    EditorCoordinator coordinator;
    EXPECT_EQ(TestSupport::blockOn(coordinator.audio().audioRoles(std::nullopt)), Roles{}) << "nothing loaded";

    VoiceTestMedia::writeRecording(folder / "take.mp4", {2, 1});
    VoiceTestMedia::writeRecording(folder / "mono.mp4", {1});
    VoiceTestMedia::writeRecording(folder / "silent.mp4", {});
    TestSupport::blockOn(coordinator.load(folder / "take.mp4"));
    const std::string monoRecording =
        addClip(coordinator, folder / "mono.mp4", EditorCoordinator::AddedClipKind::recording);
    const std::string monoFile = addClip(coordinator, folder / "mono.mp4", EditorCoordinator::AddedClipKind::file);
    const std::string silent = addClip(coordinator, folder / "silent.mp4", EditorCoordinator::AddedClipKind::file);

    struct Case {
        std::optional<std::string> source;
        Roles roles;
    };
    const std::vector<Case> cases{
        {std::nullopt, {true, true}},       // the recording: a stereo and a mono track
        {monoRecording, {true, false}},     // an added recording's mono track is its microphone
        {monoFile, {false, true}},          // a plain file's sound is all system audio
        {silent, {false, false}},           // no sound at all
        {"no-such-source", {false, false}}, // an unknown id
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.value_or("the recording"));
        EXPECT_EQ(TestSupport::blockOn(coordinator.audio().audioRoles(c.source)), c.roles);
    }
}

TEST(EditorCoordinatorSoundSources, TheVoiceCleanupQueueCleansTheRecordingThroughTheCoordinator) {
    TestSupport::TempDir folder;
    VoiceTestMedia::writeRecording(folder / "take.mp4", {2, 1}, 2);
    auto coordinator = std::make_unique<EditorCoordinator>();
    TestSupport::blockOn(coordinator->load(folder / "take.mp4"));
    VoiceCleanupJobs jobs;

    jobs.update(*coordinator);
    EXPECT_EQ(jobs.status(), VoiceCleanupJobs::Status(VoiceCleanupJobs::Off{})) << "no clip wants its voice cleaned";

    TimelineRecordingSound sound;
    sound.voiceCleanup = true;
    coordinator->audio().setClipSound(coordinator->clips().clips().front().clipID, sound);
    jobs.update(*coordinator);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return std::holds_alternative<VoiceCleanupJobs::Ready>(jobs.status()); },
                                       VoiceTestMedia::cleanDeadlineMs));
    EXPECT_EQ(jobs.cleanedKeys(), std::set<std::string>{"primary"});
    EXPECT_TRUE(fs::exists(folder / "take.source-primary.voice-clean.m4a"));

    // The coordinator is the project's lifetime: once it is gone, a retry finds nothing to work on.
    coordinator.reset();
    jobs.retry();
    EXPECT_TRUE(std::holds_alternative<VoiceCleanupJobs::Ready>(jobs.status()));
}
