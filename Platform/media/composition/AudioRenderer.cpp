#include "Platform/media/composition/AudioRenderer.h"

#include "Platform/foundation/PlatformLog.h"
#include "Platform/media/composition/AudioTempo.h"
#include "Platform/media/decoding/AudioTrackDecoder.h"
#include "Platform/media/libav/MediaError.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace Platform {
namespace {

// Rates this close to 1 are played as they are.
constexpr double unitRateTolerance = 1e-6;
constexpr int decodeChunk = 4096;
// A source's length as its file's index gives it and as it decodes differ by a packet or so.
constexpr std::int64_t lengthSlackFrames = AudioRenderer::sampleRate / 10;

std::int64_t frameAt(MediaTime time) { return std::llround(time.seconds() * AudioRenderer::sampleRate); }

// Plays one segment from a point inside it onwards.
class SegmentReader {
public:
    SegmentReader(const CompositionSegment& segment, std::int64_t startFrame,
                  std::optional<AudioRenderer::CutShort>& cutShort)
        : nextFrame_(startFrame), file_(segment.asset->path()), cutShort_(cutShort) {
        const AssetTrack* track = segment.asset->track(segment.sourceTrackID);
        double rate = segment.rate();
        if (!track || !(rate > 0) || !std::isfinite(rate)) return;
        double from = segment.sourceSeconds(double(startFrame) / AudioRenderer::sampleRate);
        try {
            decoder_.emplace(segment.asset->path(), track->indexOfKind,
                             AudioTrackDecoder::OutputFormat{AudioRenderer::sampleRate, AudioRenderer::channels}, from);
        } catch (const MediaError& error) {
            qCWarning(platformLog, "%s plays as silence: %s", segment.asset->path().c_str(), error.what());
            return;
        } catch (const std::invalid_argument& error) {
            qCWarning(platformLog, "%s plays as silence: %s", segment.asset->path().c_str(), error.what());
            return;
        }
        if (std::abs(rate - 1) > unitRateTolerance)
            tempo_ = std::make_unique<AudioTempo>(rate, AudioRenderer::sampleRate, AudioRenderer::channels);
    }

    std::int64_t nextFrame() const { return nextFrame_; }

    // Adds `frames` frames, each scaled by its level, into `mix`.
    template <typename Level>
    void mixInto(float* mix, int frames, Level level) {
        fill(frames);
        auto available =
            std::min<std::int64_t>(frames, std::int64_t(ready_.size() - offset_) / AudioRenderer::channels);
        const float* samples = ready_.data() + offset_;
        for (std::int64_t i = 0; i < available; ++i) {
            float gain = level(nextFrame_ + i);
            for (int c = 0; c < AudioRenderer::channels; ++c)
                mix[i * AudioRenderer::channels + c] += gain * samples[i * AudioRenderer::channels + c];
        }
        offset_ += std::size_t(available) * AudioRenderer::channels;
        nextFrame_ += frames;
        if (drained_) noteMissing(frames - available);
        if (offset_ > ready_.size() / 2) {
            ready_.erase(ready_.begin(), ready_.begin() + std::ptrdiff_t(offset_));
            offset_ = 0;
        }
    }

private:
    void fill(int frames) {
        auto wanted = std::size_t(frames) * AudioRenderer::channels;
        while (decoder_ && ready_.size() - offset_ < wanted && !drained_) {
            if (tempo_ && tempo_->pull(ready_) > 0) continue;
            if (sourceEnded_) { // only a tempo filter can still hold output
                tempo_->finish();
                tempo_->pull(ready_);
                drained_ = true;
                break;
            }
            std::vector<float> chunk = decoder_->read(decodeChunk);
            if (chunk.empty()) {
                sourceEnded_ = true;
                if (!tempo_) drained_ = true;
            } else if (tempo_) {
                tempo_->push(chunk);
            } else {
                ready_.insert(ready_.end(), chunk.begin(), chunk.end());
            }
        }
    }

    // Frames the segment wanted after its source ran dry: sound lost, when a read error ended the source.
    void noteMissing(std::int64_t frames) {
        missingFrames_ += frames;
        const auto& fault = decoder_->fault();
        if (cutShort_ || missingFrames_ <= lengthSlackFrames || !fault || !fault->endedEarly) return;
        cutShort_ = AudioRenderer::CutShort{file_, fault->message};
    }

    std::optional<AudioTrackDecoder> decoder_;
    std::unique_ptr<AudioTempo> tempo_;
    std::vector<float> ready_;
    std::size_t offset_ = 0;
    std::int64_t nextFrame_;
    std::filesystem::path file_;
    std::optional<AudioRenderer::CutShort>& cutShort_;
    std::int64_t missingFrames_ = 0;
    bool sourceEnded_ = false;
    bool drained_ = false;
};

} // namespace

struct AudioRenderer::Impl {
    Composition composition;
    std::optional<AudioMix> mix;
    std::optional<CutShort> cutShort;
    // Keyed by track id and the segment's first output frame.
    std::map<std::pair<int, std::int64_t>, std::unique_ptr<SegmentReader>> readers;

    void renderTrack(const CompositionTrack& track, std::int64_t start, int count, float* out,
                     std::map<std::pair<int, std::int64_t>, std::unique_ptr<SegmentReader>>& used) {
        const AudioMixInputParameters* levels = mix ? mix->parameters(track.trackID()) : nullptr;
        auto level = [levels](std::int64_t frame) {
            return levels ? levels->volume(double(frame) / sampleRate) : 1.0f;
        };
        std::int64_t end = start + count;
        for (const CompositionSegment& segment : track.segments()) {
            std::int64_t from = std::max(start, frameAt(segment.target.start));
            std::int64_t to = std::min(end, frameAt(segment.target.end()));
            if (segment.isEmpty() || to <= from) continue;
            auto key = std::make_pair(track.trackID(), frameAt(segment.target.start));
            auto found = readers.find(key);
            std::unique_ptr<SegmentReader> reader;
            if (found != readers.end() && found->second->nextFrame() == from)
                reader = std::move(found->second);
            else
                reader = std::make_unique<SegmentReader>(segment, from, cutShort);
            reader->mixInto(out + (from - start) * channels, int(to - from), level);
            used[key] = std::move(reader);
        }
    }
};

AudioRenderer::AudioRenderer(Composition composition, std::optional<AudioMix> mix) : impl_(std::make_unique<Impl>()) {
    impl_->composition = std::move(composition);
    impl_->mix = std::move(mix);
}

AudioRenderer::~AudioRenderer() = default;

std::vector<float> AudioRenderer::render(std::int64_t startFrame, int frameCount) {
    std::vector<float> out(std::size_t(std::max(frameCount, 0)) * channels, 0.0f);
    if (frameCount <= 0) return out;
    std::map<std::pair<int, std::int64_t>, std::unique_ptr<SegmentReader>> used;
    for (const CompositionTrack& track : impl_->composition.tracks())
        if (track.kind() == AssetTrack::Kind::audio)
            impl_->renderTrack(track, startFrame, frameCount, out.data(), used);
    impl_->readers = std::move(used);
    return out;
}

const std::optional<AudioRenderer::CutShort>& AudioRenderer::cutShort() const { return impl_->cutShort; }

} // namespace Platform
