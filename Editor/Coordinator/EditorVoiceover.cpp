#include "Editor/Coordinator/EditorVoiceover.h"

#include "Editor/Audio/VoiceoverTakeMarker.h"
#include "Editor/Audio/VoiceoverTakes.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Foundation/EditorLog.h"
#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AudioSourceImporter.h"
#include "Editor/Media/AudioTrackPlayback.h"
#include "Editor/Media/CompositionAudioMix.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Platform/files/FileReading.h"
#include "Platform/foundation/Async.h"

#include <QPointer>

#include <limits>

namespace Editor {
namespace {

namespace fs = std::filesystem;

// A marker beside the recording, as read: no marker value when it cannot be read or decoded.
struct FoundMarker {
    ProjectSourceFiles::TakeMarkerFile file;
    std::optional<VoiceoverTakeMarker> marker;
};

// Blocks on the disk.
std::vector<FoundMarker> readMarkers(const fs::path& primary) {
    std::vector<FoundMarker> found;
    for (auto& file : ProjectSourceFiles::takeMarkers(primary)) {
        std::optional<VoiceoverTakeMarker> marker;
        try {
            // A marker is tiny; anything large under its name is not one.
            constexpr std::size_t markerSizeLimit = 64 * 1024;
            marker = VoiceoverTakeMarker::decoded(
                Platform::readRegularFile(file.url, Platform::LinkPolicy::refuse, markerSizeLimit));
        } catch (const std::exception& error) {
            qCWarning(editorLog, "the take marker %s does not read: %s", file.url.c_str(), error.what());
        }
        found.push_back({std::move(file), std::move(marker)});
    }
    return found;
}

// The take's length in seconds; none when its file holds no usable sound. Blocks on reading the file.
std::optional<double> takeLength(const fs::path& file, const std::string& name) {
    try {
        return AudioSourceImporter::audioDuration(file, name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool holdsSource(const TimelineEditSnapshot& snapshot, const std::string& id) {
    for (const TimelineAudioSource& source : snapshot.audioSources)
        if (source.id == id) return true;
    return false;
}

// What the pool lays out for the audio rows.
struct LaidRows {
    Platform::Composition composition;
    MultiSourceComposition::AudioClipsMix mix;
};

} // namespace

EditorVoiceover::EditorVoiceover(EditorTimeline& timeline) : timeline_(timeline) {}

std::string EditorVoiceover::nextVoiceoverName() const {
    return VoiceoverTakes::nextName(timeline_.driver().state().snapshot);
}

VoiceoverTakePlan EditorVoiceover::planVoiceoverTake(double time) const {
    if (!timeline_.recording()) throw AddClipError::nothingLoaded();
    return VoiceoverTakes::plan(timeline_.driver().state().snapshot, timeline_.recording()->screenVideo, time);
}

QCoro::Task<std::optional<QUuid>> EditorVoiceover::commitVoiceoverTake(VoiceoverTakePlan plan) {
    QPointer<EditorVoiceover> self(this);
    auto measuring = [file = plan.fileURL, name = plan.name] { return takeLength(file, name); };
    auto measured = Platform::runInPool(std::move(measuring));
    std::optional<double> length = co_await std::move(measured);
    if (!self || !length) co_return std::nullopt;

    const TimelineEditSnapshot& snapshot = timeline_.driver().state().snapshot;
    TimelineAudioClip clip;
    clip.id = QUuid::createUuid();
    clip.source = plan.sourceID;
    clip.start = plan.start;
    clip.sourceStart = 0;
    clip.sourceEnd = *length;
    if (VoiceoverTakes::inheritsVoiceCleanup(snapshot, plan.sourceID)) clip.voiceCleanup = true;
    TimelineAudioSource source{plan.sourceID, TimelineAudioSource::Kind::voiceover, "m4a", plan.name};
    timeline_.announceAndSend(TimelineEditEvent::AddAudioClip{clip, source});
    co_return clip.id;
}

QCoro::Task<VoiceoverRecovery> EditorVoiceover::recoverInterruptedTakes() {
    VoiceoverRecovery recovery;
    if (!timeline_.recording()) co_return recovery;
    QPointer<EditorVoiceover> self(this);
    fs::path primary = timeline_.recording()->screenVideo;
    auto reading = [primary] { return readMarkers(primary); };
    auto read = Platform::runInPool(std::move(reading));
    std::vector<FoundMarker> markers = co_await std::move(read);

    for (const FoundMarker& found : markers) {
        if (!self) co_return recovery;
        const TimelineEditSnapshot& snapshot = timeline_.driver().state().snapshot;
        if (holdsSource(snapshot, found.file.sourceID)) {
            recovery.markersToRemove.push_back(found.file.url); // saved before the interruption
            continue;
        }
        VoiceoverTakePlan plan;
        plan.sourceID = found.file.sourceID;
        plan.name = found.marker ? found.marker->name : std::string(VoiceoverTakes::unnamedTake);
        plan.start = found.marker ? found.marker->start : TimelineAudioTrack::end(snapshot.audioClips.get());
        plan.fileURL = VoiceoverTakes::soundFile(primary, plan.sourceID).value_or(fs::path());
        plan.markerURL = found.file.url;
        auto committing = commitVoiceoverTake(plan);
        std::optional<QUuid> clip = co_await std::move(committing);
        if (clip) {
            recovery.recoveredClipIDs.push_back(*clip);
            recovery.messages.push_back(VoiceoverTakes::recoveredMessage(plan.name));
        } else {
            recovery.messages.push_back(VoiceoverTakes::givenUpMessage(plan.name));
        }
        recovery.markersToRemove.push_back(found.file.url);
    }
    co_return recovery;
}

QCoro::Task<std::optional<AudioTrackPlayback>> EditorVoiceover::makeAudioTrackPlayback() {
    if (!timeline_.recording()) co_return std::nullopt;
    const TimelineEditSnapshot& snapshot = timeline_.driver().state().snapshot;
    if (snapshot.audioClips.size() == 0 && snapshot.musicClips.size() == 0) co_return std::nullopt;
    auto laying = [voice = snapshot.audioClips.get(), music = snapshot.musicClips.get(),
                   sources = snapshot.audioSources.get(), primary = timeline_.recording()->screenVideo,
                   muted = snapshot.mutedRows] {
        LaidRows rows;
        // No end: a clip or music run that goes on past the video keeps sounding.
        rows.mix = MultiSourceComposition::insertAudioClips(
            voice, music, sources, primary, std::numeric_limits<double>::max(), muted, false, rows.composition);
        return rows;
    };
    auto laid = Platform::runInPool(std::move(laying));
    LaidRows rows = co_await std::move(laid);
    AudioTrackPlayback playback{Platform::PlayerItem(std::move(rows.composition), std::move(rows.mix.mix)),
                                std::move(rows.mix.assets)};
    co_return playback;
}

} // namespace Editor
