#include "Editor/Project/RecordingAudioTracks.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/foundation/Async.h"

namespace Editor::RecordingAudioTracks {
namespace fs = std::filesystem;

std::vector<Platform::AssetTrack> audioTracks(const fs::path& file) {
    try {
        return Platform::Asset::open(file)->tracks(Platform::AssetTrack::Kind::audio);
    } catch (const std::exception& error) {
        qCWarning(editorLog, "no audio tracks read from %s: %s", file.c_str(), error.what());
        return {};
    }
}

int channelCount(const Platform::AssetTrack& track) { return track.channelCount > 0 ? track.channelCount : 2; }

std::optional<int> microphoneIndex(const fs::path& recording) {
    auto tracks = audioTracks(recording);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (channelCount(tracks[i]) == 1) return int(i);
    }
    return std::nullopt;
}

QCoro::Task<std::optional<int>> loadMicrophoneIndex(fs::path recording) {
    auto job = [recording] { return microphoneIndex(recording); };
    auto index = co_await Platform::runInPool(std::move(job));
    co_return index;
}

AudioRoles roles(const fs::path& file, bool isRecording) {
    auto tracks = audioTracks(file);
    AudioRoles result;
    if (!isRecording) {
        result.systemAudio = !tracks.empty();
        return result;
    }
    for (const auto& track : tracks) {
        bool mono = channelCount(track) == 1;
        result.microphone = result.microphone || mono;
        result.systemAudio = result.systemAudio || !mono;
    }
    return result;
}

AudioRoles audioRoles(const std::optional<fs::path>& recording, const std::vector<TimelineSource>& sources,
                      const std::optional<std::string>& sourceID) {
    if (!recording) return {};
    if (!sourceID) return roles(*recording, true);
    for (const auto& source : sources) {
        if (source.id != *sourceID) continue;
        auto file = ProjectSourceFiles::videoFile(*recording, source);
        if (!file) return {};
        return roles(*file, source.kind == TimelineSource::Kind::recording);
    }
    return {};
}

QCoro::Task<AudioRoles> loadAudioRoles(std::optional<fs::path> recording, std::vector<TimelineSource> sources,
                                       std::optional<std::string> sourceID) {
    auto job = [recording, sources, sourceID] { return audioRoles(recording, sources, sourceID); };
    auto result = co_await Platform::runInPool(std::move(job));
    co_return result;
}

} // namespace Editor::RecordingAudioTracks
