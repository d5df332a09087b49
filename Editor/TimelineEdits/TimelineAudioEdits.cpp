#include "Editor/TimelineEdits/TimelineAudioEdits.h"

#include "Editor/Timeline/TimelineClipList.h"

#include <algorithm>
#include <cmath>

namespace Editor::TimelineAudioEdits {
namespace {

using Row = TimelineAudioTrack::Row;

// How close a clip edge must be to a point to touch it, and how close two cut lengths must be to match.
constexpr double touchDistance = 0.002;
constexpr double matchSlack = 0.01;

void dropStaleAudioSelection(TimelineEditState& state) {
    if (state.selectedAudioClipID && !state.snapshot.audioRow(*state.selectedAudioClipID))
        state.selectedAudioClipID.reset();
}

SharedList<TimelineAudioClip>& rowOf(TimelineEditSnapshot& snapshot, TimelineAudioRow row) {
    return row == TimelineAudioRow::voice ? snapshot.audioClips : snapshot.musicClips;
}

// The voice pieces of one source on either side of a cut stretch [lo, hi] of its own time.
struct VoiceNeighbours {
    const TimelineAudioClip* before = nullptr; // ends at lo, the latest such
    const TimelineAudioClip* after = nullptr;  // starts at hi, the earliest such
};

VoiceNeighbours voiceNeighbours(const Row& voice, const std::string& source, double lo, double hi) {
    VoiceNeighbours found;
    for (const auto& clip : voice) {
        if (clip.source != source) continue;
        if (clip.sourceEnd <= lo + touchDistance && (!found.before || clip.sourceEnd > found.before->sourceEnd))
            found.before = &clip;
        if (clip.sourceStart >= hi - touchDistance && (!found.after || clip.sourceStart < found.after->sourceStart))
            found.after = &clip;
    }
    return found;
}

// The video clips with the cut at output time `at` joined again, when that cut removed `gap` output seconds
// between two clips that could be one.
std::optional<std::vector<TimelineClip>> rejoinedVideo(const std::vector<TimelineClip>& clips, double at, double gap) {
    auto placed = TimelineClipList::placed(clips);
    auto joint = std::find_if(placed.begin(), placed.end(),
                              [&](const auto& clip) { return std::abs(clip.outputEnd - at) < touchDistance; });
    if (joint == placed.end() || joint + 1 == placed.end()) return std::nullopt;
    const TimelineClip& left = joint->clip;
    const TimelineClip& right = (joint + 1)->clip;
    if (!TimelineEditState::sameClipSettings(left, right)) return std::nullopt;
    if (!(std::abs((right.start - left.end) / TimelineClipList::rate(left) - gap) < matchSlack)) return std::nullopt;
    std::vector<TimelineClip> result = clips;
    auto i = std::size_t(joint - placed.begin());
    result[i].end = right.end;
    result.erase(result.begin() + std::ptrdiff_t(i) + 1);
    return result;
}

} // namespace

void editAudio(TimelineEditState& state, TimelineAudioRow row, const std::optional<std::string>& refused,
               const RowEdit& edit) {
    auto& stored = rowOf(state.snapshot, row);
    auto result = edit(stored.get());
    if (!result) {
        if (refused) state.statusMessage = *refused;
        return;
    }
    stored = std::move(*result);
    dropStaleAudioSelection(state);
}

void rippleVoiceRow(TimelineEditState& state, std::vector<TimelineSpan> removing) {
    // Cutting the latest range first leaves the earlier ranges where they were.
    std::stable_sort(removing.begin(), removing.end(), [](const auto& a, const auto& b) { return a.start > b.start; });
    Row voice = state.snapshot.audioClips.get();
    for (const auto& range : removing)
        if (auto cut = TimelineAudioTrack::removeTime(voice, range.start, range.end)) voice = std::move(*cut);
    if (voice == state.snapshot.audioClips.get()) return;
    state.snapshot.audioClips = std::move(voice);
    dropStaleAudioSelection(state);
}

void restoreVoiceGap(TimelineEditState& state, const std::string& source, double lo, double hi, double duration) {
    if (!std::isfinite(duration) || duration <= 0) return;
    const Row& voice = state.snapshot.audioClips.get();
    bool alreadyPlays = std::any_of(voice.begin(), voice.end(), [&](const auto& clip) {
        return clip.source == source && clip.sourceStart < hi - touchDistance && clip.sourceEnd > lo + touchDistance;
    });
    if (alreadyPlays) {
        state.statusMessage = wordsAlreadyPlay;
        return;
    }
    auto [before, after] = voiceNeighbours(voice, source, lo, hi);
    if (!before || !after || !(std::abs(TimelineAudioTrack::end(*before) - after->start) < touchDistance)) {
        state.statusMessage = voiceNoLongerMeets;
        return;
    }
    double at = TimelineAudioTrack::end(*before);
    double gap = (after->sourceStart - before->sourceEnd) / TimelineAudioTrack::rate(*before);

    auto video = rejoinedVideo(state.snapshot.clips(duration), at, gap);
    auto newVoice = video ? TimelineAudioTrack::insertTime(voice, at, gap) : std::nullopt;
    if (!newVoice) {
        state.statusMessage = videoNoLongerMatches;
        return;
    }
    state.snapshot.setClips(std::move(*video), duration);
    state.snapshot.audioClips = std::move(*newVoice);
    state.statusMessage = restored;
}

} // namespace Editor::TimelineAudioEdits
