#pragma once

// Which sound of a recording is the microphone's: the audio track with exactly one channel. Every other audio
// track (also one whose channel count cannot be read, counted as two) is system audio. The composition, the
// captions, voice clean-up and the sound levels all sort a recording's tracks by this rule.
//
// Unreadable files and missing tracks never raise an error here: they give a count of 2, no microphone track, or
// no roles. Nothing is cached: every call opens the file anew (through the asset cache, which notices a replaced
// file). The functions that take a path block on reading it: call them off the main thread, or await the task
// versions, which read on the pool.

#include "Editor/Timeline/TimelineSources.h"
#include "Platform/media/composition/Asset.h"

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Editor::RecordingAudioTracks {

// Which kinds of sound a source has.
struct AudioRoles {
    bool microphone = false;
    bool systemAudio = false;

    bool operator==(const AudioRoles&) const = default;
};

// The file's audio tracks in file order; none when it cannot be read.
std::vector<Platform::AssetTrack> audioTracks(const std::filesystem::path& file);

// The track's channels per frame; 2 when its format does not say.
int channelCount(const Platform::AssetTrack& track);

// The index, among the file's audio tracks, of the first track with exactly one channel; nothing when the file has
// none or cannot be read.
std::optional<int> microphoneIndex(const std::filesystem::path& recording);
QCoro::Task<std::optional<int>> loadMicrophoneIndex(std::filesystem::path recording);

// The roles of a file's sound: for a recording, each track by the rule above; for a plain file, all its sound is
// system audio.
AudioRoles roles(const std::filesystem::path& file, bool isRecording);

// The roles of one source of a project: the recording itself when `sourceID` is absent, else the added video source
// of that id among `sources` (an audio source's id, an unknown id and a missing recording give no roles).
AudioRoles audioRoles(const std::optional<std::filesystem::path>& recording, const std::vector<TimelineSource>& sources,
                      const std::optional<std::string>& sourceID);
QCoro::Task<AudioRoles> loadAudioRoles(std::optional<std::filesystem::path> recording,
                                       std::vector<TimelineSource> sources, std::optional<std::string> sourceID);

} // namespace Editor::RecordingAudioTracks
