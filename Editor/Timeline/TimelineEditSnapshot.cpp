#include "Editor/Timeline/TimelineEditSnapshot.h"

#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/Timeline/TimelineLegacyClips.h"
#include "Editor/Timeline/TimelineVolume.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace Editor {
namespace {

// Within this, clip edges meet and a clip list matches its legacy form.
constexpr double playbackSlack = 0.001;
constexpr double legacyMatchSlack = 0.0005;

// A speed counts as changed when it is finite and its step is not 1.
bool speedChanged(double speed) { return std::isfinite(speed) && TimelineClipSpeed::normalized(speed) != 1; }

bool matchesLegacyClip(const TimelineClip& a, const TimelineClip& b) {
    return a.source == b.source && std::abs(a.start - b.start) < legacyMatchSlack &&
           std::abs(a.end - b.end) < legacyMatchSlack &&
           TimelineClipSpeed::normalized(a.speed) == TimelineClipSpeed::normalized(b.speed) && a.sound == b.sound &&
           a.cameraLayout() == b.cameraLayout();
}

template <typename Element>
SharedList<Element> withZeroIDs(const SharedList<Element>& list) {
    if (list.empty()) return list;
    std::vector<Element> result = list.get();
    for (auto& element : result) element.id = QUuid();
    return result;
}

bool playsRecording(const TimelineClip& clip, const std::set<std::string>& recordingSourceIDs) {
    return !clip.source || recordingSourceIDs.count(*clip.source) > 0;
}

} // namespace

const TimelineEditSnapshot& TimelineEditSnapshot::empty() {
    static const TimelineEditSnapshot snapshot;
    return snapshot;
}

std::vector<TimelineClip> TimelineEditSnapshot::clips(double duration) const {
    if (clipList) return clipList->get();
    return TimelineClipList::fromLegacy(trimRegions, clipSplitTimes, clipSpeeds, duration);
}

bool TimelineEditSnapshot::hasEdits() const {
    return !zoomRegions.empty() || !trimRegions.empty() || !annotationRegions.empty() || !clipSplitTimes.empty() ||
           hasClipSpeedEdits() || !cameraClips.empty() || clipList.has_value() || !sources.empty() ||
           !audioClips.empty() || !musicClips.empty() || !recordingSound.isDefault() || !mutedRows.empty() ||
           autoZoomsOff || !hiddenAutoZooms.empty() || (captions && captions->on);
}

bool TimelineEditSnapshot::hasClipSpeedEdits() const {
    if (clipList)
        return std::any_of(clipList->begin(), clipList->end(),
                           [](const auto& clip) { return speedChanged(clip.speed); });
    return std::any_of(clipSpeeds.begin(), clipSpeeds.end(),
                       [](const auto& entry) { return speedChanged(entry.second); });
}

bool TimelineEditSnapshot::changesPlayback(double duration) const {
    auto playing = clips(duration);
    if (playing.empty()) return false;
    if (std::any_of(playing.begin(), playing.end(), [](const auto& clip) { return clip.source.has_value(); }))
        return true;
    if (playing.front().start > playbackSlack) return true;
    if (playing.back().end < duration - playbackSlack) return true;
    for (std::size_t i = 1; i < playing.size(); ++i)
        if (std::abs(playing[i].start - playing[i - 1].end) > playbackSlack) return true;
    return std::any_of(playing.begin(), playing.end(), [](const auto& clip) { return speedChanged(clip.speed); });
}

bool TimelineEditSnapshot::isMuted(TimelineMuteRow row) const {
    return std::find(mutedRows.begin(), mutedRows.end(), row) != mutedRows.end();
}

void TimelineEditSnapshot::setMuted(TimelineMuteRow row, bool muted) {
    std::vector<TimelineMuteRow> rows;
    for (TimelineMuteRow candidate : allCases<TimelineMuteRow>()) {
        bool held = candidate == row ? muted : isMuted(candidate);
        if (held) rows.push_back(candidate);
    }
    std::sort(rows.begin(), rows.end(), [](auto a, auto b) { return rawValue(a) < rawValue(b); });
    mutedRows = std::move(rows);
}

void TimelineEditSnapshot::setClips(std::vector<TimelineClip> newClips, double duration) {
    auto derived = TimelineClipList::fromLegacy(trimRegions, clipSplitTimes, clipSpeeds, duration);
    bool legacyDescribesThem = derived.size() == newClips.size() &&
                               std::equal(derived.begin(), derived.end(), newClips.begin(), matchesLegacyClip);
    if (legacyDescribesThem) {
        clipList.reset();
        clipListDuration = 0;
    } else {
        clipList = SharedList<TimelineClip>(std::move(newClips));
        clipListDuration = duration;
    }
}

std::optional<TimelineAudioRow> TimelineEditSnapshot::audioRow(const QUuid& audioClipID) const {
    auto holds = [&](const SharedList<TimelineAudioClip>& row) {
        return std::any_of(row.begin(), row.end(), [&](const auto& clip) { return clip.id == audioClipID; });
    };
    if (holds(audioClips)) return TimelineAudioRow::voice;
    if (holds(musicClips)) return TimelineAudioRow::music;
    return std::nullopt;
}

TimelineEditSnapshot TimelineEditSnapshot::contentOnly() const {
    TimelineEditSnapshot copy = *this;
    if (clipList && clipListDuration > 0) {
        if (auto cut = TimelineClipList::legacy(*clipList, clipListDuration)) {
            copy.trimRegions = std::move(cut->trimRegions);
            copy.clipSplitTimes = std::move(cut->splitTimes);
            copy.clipSpeeds = std::move(cut->clipSpeeds);
            copy.clipList.reset();
            copy.clipListDuration = 0;
        }
    }
    copy.zoomRegions = withZeroIDs(copy.zoomRegions);
    copy.annotationRegions = withZeroIDs(copy.annotationRegions);
    copy.cameraClips = withZeroIDs(copy.cameraClips);
    for (auto& clip : copy.cameraClips.edit()) clip.settings = clip.settings.clamped();
    copy.trimRegions = withZeroIDs(copy.trimRegions);
    if (copy.clipList) copy.clipList = withZeroIDs(*copy.clipList);
    copy.audioClips = withZeroIDs(copy.audioClips);
    copy.musicClips = withZeroIDs(copy.musicClips);
    copy.hiddenAutoZooms = withZeroIDs(copy.hiddenAutoZooms);
    return copy;
}

void TimelineEditSnapshot::migrateLegacySettings(
    double duration, bool hideCameras, const std::function<bool(const std::optional<std::string>&)>& hasCamera) {
    bool moveSound = !recordingSound.isDefault();
    if ((!moveSound && !hideCameras) || !std::isfinite(duration) || duration <= 0) return;

    std::set<std::string> recordingSourceIDs;
    for (const auto& source : sources)
        if (source.kind == TimelineSource::Kind::recording) recordingSourceIDs.insert(source.id);

    TimelineRecordingSound clipSound = recordingSound;
    clipSound.micVolume = heldVolume(clipSound.micVolume);
    clipSound.systemVolume = heldVolume(clipSound.systemVolume);
    std::optional<TimelineRecordingSound> soundForClips;
    if (!clipSound.isDefault()) soundForClips = clipSound;

    auto migrated = clips(duration);
    for (auto& clip : migrated) {
        if (moveSound && playsRecording(clip, recordingSourceIDs) && !clip.sound) clip.sound = soundForClips;
        if (hideCameras && hasCamera(clip.source)) clip.setCameraLayout(TimelineCameraLayout::hidden);
    }
    setClips(std::move(migrated), duration);

    if (recordingSound.voiceCleanup) {
        std::set<std::string> voiceoverIDs;
        for (const auto& source : audioSources)
            if (source.kind == TimelineAudioSource::Kind::voiceover) voiceoverIDs.insert(source.id);
        for (auto& clip : audioClips.edit())
            if (voiceoverIDs.count(clip.source) > 0) clip.voiceCleanup = true;
    }
    recordingSound = TimelineRecordingSound::defaultSound;
}

std::size_t hashValue(const TimelineEditSnapshot& s) {
    return hashMembers(s.zoomRegions, s.annotationRegions, s.cameraClips, s.trimRegions, s.clipSplitTimes, s.clipSpeeds,
                       s.clipList, s.clipListDuration, s.sources, s.audioSources, s.audioClips, s.musicClips,
                       s.recordingSound, s.mutedRows, s.autoZoomsOff, s.hiddenAutoZooms, s.captions);
}

} // namespace Editor
