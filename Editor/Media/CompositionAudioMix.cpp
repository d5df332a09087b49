#include "Editor/Media/CompositionAudioMix.h"

#include "Editor/Media/VoiceCleaner.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/TimelineMusic.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Editor::MultiSourceComposition {

namespace fs = std::filesystem;
using Platform::AssetTrack;
using Platform::MediaTime;
using Platform::MediaTimeRange;

namespace {

constexpr double shortestClip = 0.001;
constexpr double slowestSpeed = 0.05;
constexpr double unscaledSpeedTolerance = 0.001;

MediaTime at48k(double seconds) { return MediaTime::makeWithSeconds(seconds, audioClipTimescale); }

bool contains(const std::vector<TimelineMuteRow>& rows, TimelineMuteRow row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The clip's own level: 0 when it or its row is muted, else its volume held within 0 … 1 (not a number as 0).
float clipGain(const TimelineAudioClip& clip, bool rowMuted) {
    if (rowMuted || clip.muted || !(clip.volume > 0)) return 0;
    return float(std::min(clip.volume, 1.0));
}

// The files one call opens and the cleaned copies it looks up, each at most once per source.
class AudioFiles {
public:
    AudioFiles(const std::vector<TimelineAudioSource>& sources, const fs::path& primaryURL, bool requireCleaned)
        : sources_(sources), primaryURL_(primaryURL), requireCleaned_(requireCleaned) {}

    const TimelineAudioSource& source(const std::string& id) const {
        for (const TimelineAudioSource& source : sources_)
            if (source.id == id) return source;
        throw Failure(Failure::Kind::missingAudioFile, id);
    }

    SourceTrack track(const TimelineAudioSource& source) {
        for (const auto& [id, opened] : opened_)
            if (id == source.id) return opened;
        auto file = ProjectSourceFiles::audioFile(primaryURL_, source);
        std::error_code ignored;
        if (!file || !fs::exists(*file, ignored)) throw Failure(Failure::Kind::missingAudioFile, source.displayName);
        auto asset = Platform::Asset::open(*file);
        const AssetTrack* audio = asset->firstTrack(AssetTrack::Kind::audio);
        if (!audio) throw Failure(Failure::Kind::unreadableAudio, source.displayName);
        opened_.emplace_back(source.id, SourceTrack{asset, *audio});
        return opened_.back().second;
    }

    std::optional<SourceTrack> cleaned(const TimelineAudioSource& source, const SourceTrack& plain) {
        if (lookedUp_.insert(source.id).second) {
            auto file = ProjectSourceFiles::cleanedVoice(primaryURL_, source.id).value_or(fs::path());
            auto mode = requireCleaned_ ? VoiceCleanupMode::required : VoiceCleanupMode::ifReady;
            if (auto found = VoiceCleaner::cleanedTrack(plain.track, file, source.displayName, mode))
                cleaned_.emplace_back(source.id, SourceTrack{found->asset, found->track});
        }
        for (const auto& [id, track] : cleaned_)
            if (id == source.id) return track;
        return std::nullopt;
    }

    std::vector<std::shared_ptr<const Platform::Asset>> assets() const {
        std::vector<std::shared_ptr<const Platform::Asset>> all;
        for (const auto& [id, opened] : opened_) all.push_back(opened.asset);
        for (const auto& [id, track] : cleaned_) all.push_back(track.asset);
        return all;
    }

private:
    const std::vector<TimelineAudioSource>& sources_;
    const fs::path& primaryURL_;
    bool requireCleaned_;
    // In the order first used, so the assets come out the same way every time.
    std::vector<std::pair<std::string, SourceTrack>> opened_;
    std::vector<std::pair<std::string, SourceTrack>> cleaned_;
    std::set<std::string> lookedUp_;
};

// Lays the part of `from` that the clip plays between `start` and `end` output seconds onto a new track; none when
// that part lasts 0.001 s or less.
Platform::CompositionTrack* layClip(const TimelineAudioClip& clip, double speed, double end, const SourceTrack& from,
                                    Platform::Composition& into) {
    MediaTimeRange wanted{at48k(clip.sourceStart), at48k(speed * (end - clip.start))};
    const MediaTimeRange& media = from.track.timeRange;
    if (!wanted.isValid() || !media.isValid()) return nullptr;
    MediaTime lo = Platform::max(wanted.start, media.start);
    MediaTime hi = Platform::min(wanted.end(), media.end());
    if (!((hi - lo).seconds() > shortestClip)) return nullptr;
    MediaTime at = at48k(clip.start + (lo.seconds() - clip.sourceStart) / speed);
    MediaTime scaledTo = at48k((hi - lo).seconds() / speed);
    if (!at.isNumeric() || at < MediaTime::zero() || !scaledTo.isNumeric()) return nullptr;
    Platform::CompositionTrack& track = into.addMutableTrack(AssetTrack::Kind::audio);
    track.insertTimeRange(MediaTimeRange::fromTo(lo, hi), from.asset, from.track.trackID, at);
    if (std::abs(speed - 1) > unscaledSpeedTolerance && scaledTo > MediaTime::zero())
        track.scaleTimeRange({at, hi - lo}, scaledTo);
    return &track;
}

} // namespace

AudioClipsMix insertAudioClips(const std::vector<TimelineAudioClip>& clips, const std::vector<TimelineAudioClip>& music,
                               const std::vector<TimelineAudioSource>& sources, const fs::path& primaryURL,
                               double videoEnd, const std::vector<TimelineMuteRow>& mutedRows, bool requireCleaned,
                               Platform::Composition& into) {
    if (clips.empty() && music.empty()) return {};
    const auto runs = TimelineMusic::runs(music, videoEnd);
    AudioFiles files(sources, primaryURL, requireCleaned);
    std::vector<Platform::AudioMixInputParameters> parameters;

    auto layEntry = [&](const TimelineAudioClip& clip, bool isMusic) {
        double speed = std::max(clip.speed, slowestSpeed);
        double length = clip.sourceEnd - clip.sourceStart;
        double end = clip.start + (length < 0 ? 0 : length) / speed;
        if (videoEnd < end) end = videoEnd;
        if (!(end - clip.start > shortestClip)) return;
        const TimelineAudioSource& source = files.source(clip.source);
        SourceTrack from = files.track(source);
        if (!isMusic && clip.voiceCleanup.value_or(false))
            if (auto cleaned = files.cleaned(source, from)) from = *cleaned;
        Platform::CompositionTrack* track = layClip(clip, speed, end, from, into);
        if (!track) return;

        Platform::AudioMixInputParameters levels(track->trackID());
        float gain = clipGain(clip, contains(mutedRows, isMusic ? TimelineMuteRow::music : TimelineMuteRow::voice));
        if (!isMusic) {
            levels.setVolume(gain, MediaTime::zero());
        } else {
            auto envelope = TimelineMusic::envelope(clip, runs, videoEnd);
            levels.setVolume(gain * float(envelope.initial), MediaTime::zero());
            for (const auto& ramp : envelope.ramps)
                levels.setVolumeRamp(gain * float(ramp.fromGain), gain * float(ramp.toGain),
                                     MediaTimeRange::fromTo(at48k(ramp.start), at48k(ramp.end)));
        }
        parameters.push_back(std::move(levels));
    };
    for (const TimelineAudioClip& clip : clips) layEntry(clip, false);
    for (const TimelineAudioClip& clip : music) layEntry(clip, true);

    AudioClipsMix result;
    result.assets = files.assets();
    if (!parameters.empty()) result.mix = Platform::AudioMix{std::move(parameters)};
    return result;
}

} // namespace Editor::MultiSourceComposition
