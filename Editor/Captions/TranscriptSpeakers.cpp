#include "Editor/Captions/TranscriptSpeakers.h"

#include <algorithm>

namespace Editor::TranscriptSpeakers {

std::string name(const TimelineEditSnapshot& snapshot, const std::string& source, TimelineTranscriptTrack track) {
    for (const TimelineAudioSource& audio : snapshot.audioSources)
        if (audio.id == source) return audio.displayName;
    switch (track) {
    case TimelineTranscriptTrack::mic:
        return "You";
    case TimelineTranscriptTrack::system:
        return "Computer audio";
    case TimelineTranscriptTrack::audio:
        break;
    }
    for (const TimelineSource& video : snapshot.sources)
        if (video.id == source) return video.displayName;
    return "Video";
}

std::vector<std::string> muted(const TimelineEditSnapshot& snapshot, const TranscriptDocument::Document& document) {
    std::vector<std::string> names;
    if (!snapshot.captions) return names;
    const auto& transcripts = snapshot.captions->transcripts;
    for (int64_t index : document.muted) {
        if (index < 0 || std::size_t(index) >= transcripts.size()) continue;
        const TimelineTranscript& transcript = transcripts[std::size_t(index)];
        std::string speaker = name(snapshot, transcript.source, transcript.track);
        if (std::find(names.begin(), names.end(), speaker) == names.end()) names.push_back(std::move(speaker));
    }
    return names;
}

} // namespace Editor::TranscriptSpeakers
