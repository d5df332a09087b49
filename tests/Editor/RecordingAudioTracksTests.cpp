#include "Editor/Project/RecordingAudioTracks.h"
#include "tests/Editor/VoiceTestMedia.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Editor;
using namespace Editor::RecordingAudioTracks;
namespace fs = std::filesystem;

TEST(RecordingAudioTracks, TheFirstMonoTrackIsTheMicrophone) {
    TestSupport::TempDir folder;
    struct Case {
        std::vector<int> channels;
        std::optional<int> microphone;
        AudioRoles roles;
    };
    const std::vector<Case> cases{
        {{2, 1}, 1, {true, true}},
        {{2}, std::nullopt, {false, true}},
        {{1, 1}, 0, {true, false}},
        {{}, std::nullopt, {false, false}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto file = folder / ("take" + std::to_string(i) + ".mp4");
        VoiceTestMedia::writeRecording(file, cases[i].channels);
        EXPECT_EQ(microphoneIndex(file), cases[i].microphone);
        EXPECT_EQ(roles(file, true), cases[i].roles);
        // A plain file's whole sound is system audio.
        EXPECT_EQ(roles(file, false), (AudioRoles{false, !cases[i].channels.empty()}));
    }
    auto unreadable = folder / "unreadable.mp4";
    std::ofstream(unreadable) << "not a movie";
    EXPECT_EQ(microphoneIndex(unreadable), std::nullopt);
    EXPECT_EQ(roles(unreadable, true), (AudioRoles{}));
    EXPECT_EQ(TestSupport::blockOn(loadMicrophoneIndex(folder / "take0.mp4")), 1);
}

TEST(RecordingAudioTracks, ATrackWithoutAReadableLayoutCountsAsStereo) {
    Platform::AssetTrack track;
    track.kind = Platform::AssetTrack::Kind::audio;
    EXPECT_EQ(channelCount(track), 2);
    track.channelCount = 1;
    EXPECT_EQ(channelCount(track), 1);
    track.channelCount = 6;
    EXPECT_EQ(channelCount(track), 6);
}

TEST(RecordingAudioTracks, RolesOfAProjectSource) {
    TestSupport::TempDir folder;
    auto take = folder / "take.mp4";
    VoiceTestMedia::writeRecording(take, {2, 1});
    VoiceTestMedia::writeRecording(folder / "take.source-rec1.mp4", {1});
    VoiceTestMedia::writeRecording(folder / "take.source-clip1.mov", {1});
    std::vector<TimelineSource> sources{{"rec1", TimelineSource::Kind::recording, "mp4", std::nullopt, "Take"},
                                        {"clip1", TimelineSource::Kind::file, "mov", std::nullopt, "Clip"}};
    EXPECT_EQ(audioRoles(take, sources, std::nullopt), (AudioRoles{true, true}));
    EXPECT_EQ(audioRoles(take, sources, "rec1"), (AudioRoles{true, false}));
    EXPECT_EQ(audioRoles(take, sources, "clip1"), (AudioRoles{false, true}));
    EXPECT_EQ(audioRoles(take, sources, "vo1"), (AudioRoles{})); // an audio source's id
    EXPECT_EQ(audioRoles(std::nullopt, sources, std::nullopt), (AudioRoles{}));
    EXPECT_EQ(TestSupport::blockOn(loadAudioRoles(take, sources, std::string("clip1"))), (AudioRoles{false, true}));
}
