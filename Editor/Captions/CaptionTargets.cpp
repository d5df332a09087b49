#include "Editor/Captions/CaptionTargets.h"

#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Project/RecordingAudioTracks.h"

#include <set>
#include <string>
#include <system_error>

namespace Editor::CaptionTargets {
namespace {

namespace fs = std::filesystem;
using Track = TimelineTranscriptTrack;

bool exists(const std::optional<fs::path>& path) {
    std::error_code error;
    return path && fs::exists(*path, error);
}

std::string suffixed(const std::string& name, Track track) {
    return name + (track == Track::mic ? " (microphone)" : " (system audio)");
}

void addVideo(std::vector<CaptionTarget>& targets, const fs::path& primary, const std::string& key, const fs::path& url,
              const std::string& name, bool isRecording) {
    std::set<Track> used;
    auto tracks = RecordingAudioTracks::audioTracks(url);
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        Track track = !isRecording                                         ? Track::audio
                      : RecordingAudioTracks::channelCount(tracks[k]) == 1 ? Track::mic
                                                                           : Track::system;
        auto cache = ProjectSourceFiles::transcriptCache(primary, key, track);
        if (used.count(track) || !cache) continue;
        used.insert(track);
        targets.push_back({key, track, url, int(k), isRecording ? suffixed(name, track) : name, *cache});
    }
}

} // namespace

std::vector<CaptionTarget> list(const fs::path& primary, double duration, const TimelineEditSnapshot& snapshot) {
    std::vector<CaptionTarget> targets;
    std::set<std::string> used;
    for (const TimelineClip& clip : snapshot.clips(duration))
        used.insert(clip.source.value_or(std::string(ProjectSourceFiles::primaryKey)));

    if (used.count(std::string(ProjectSourceFiles::primaryKey)))
        addVideo(targets, primary, std::string(ProjectSourceFiles::primaryKey), primary, "the recording", true);
    for (const TimelineSource& source : snapshot.sources) {
        auto file = ProjectSourceFiles::videoFile(primary, source);
        if (!used.count(source.id) || !exists(file)) continue;
        addVideo(targets, primary, source.id, *file, source.displayName,
                 source.kind == TimelineSource::Kind::recording);
    }

    std::set<std::string> audioUsed;
    for (const TimelineAudioClip& clip : snapshot.audioClips) audioUsed.insert(clip.source);
    for (const TimelineAudioSource& source : snapshot.audioSources) {
        auto file = ProjectSourceFiles::audioFile(primary, source);
        auto cache = ProjectSourceFiles::transcriptCache(primary, source.id, Track::audio);
        if (!audioUsed.count(source.id) || !exists(file) || !cache) continue;
        if (exists(ProjectSourceFiles::takeMarker(primary, source.id))) continue; // still being recorded
        targets.push_back({source.id, Track::audio, *file, 0, source.displayName, *cache});
    }
    return targets;
}

std::vector<CaptionTarget> missing(const std::vector<CaptionTarget>& targets,
                                   const std::optional<TimelineCaptions>& captions) {
    std::vector<CaptionTarget> result;
    for (const CaptionTarget& target : targets)
        if (!captions || !captions->transcriptIndex(target.source, target.track)) result.push_back(target);
    return result;
}

} // namespace Editor::CaptionTargets
