#include "Editor/Export/VideoExportRendererReEncoder.h"

#include "Editor/Compositor/LentPixels.h"
#include "Editor/Export/VideoExportRendererDrawing.h"
#include "Editor/Foundation/EditorLog.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "Platform/foundation/ElidedName.h"
#include "Platform/foundation/Pipeline.h"
#include "Platform/media/composition/AudioRenderer.h"
#include "Platform/media/encoding/AudioEncoder.h"
#include "Platform/media/encoding/VideoEncoder.h"
#include "Platform/media/libav/MediaError.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>

namespace Editor::VideoExportRenderer {

namespace {

using Kind = VideoExportRendererError::Kind;
using Platform::MediaTime;

// Sound is rendered and encoded in pieces this long (at 48 kHz), never shorter except at the end.
constexpr int audioChunkFrames = 8192;
// How far the sound may run ahead of the picture, so the two interleave in the file.
constexpr double audioLeadSeconds = 0.5;
// What x264 may hold at once: at 1080p three frame threads (22 MB each) and three frames of look-ahead (3 MB each),
// which keep a 1080p export within 300 MB with the decoder and the drawing workers; a single thread and no look-ahead
// for a 4K frame.
constexpr std::int64_t encoderPictureBytes = std::int64_t(72) << 20;

// Drawing a styled 1080p frame takes longer than decoding or encoding one: several workers draw at once, leaving
// processors to the decoder and to x264.
int drawingWorkers() { return std::clamp(QThread::idealThreadCount() / 3, 1, 4); }

bool isCancelled(const VideoExportCancellationToken* token) { return token && token->isCancelled(); }

// Whether every piece of sound the composition plays can be decoded.
bool soundIsReadable(const std::vector<const Platform::CompositionTrack*>& tracks) {
    for (const auto* track : tracks)
        for (const auto& segment : track->segments()) {
            if (segment.isEmpty()) continue;
            const Platform::AssetTrack* source = segment.asset->track(segment.sourceTrackID);
            if (!source || !source->isDecodable) return false;
        }
    return true;
}

// A movie whose sound a read error cut short would pass for a finished export with silence in its place.
void requireWholeSound(const Platform::AudioRenderer& renderer) {
    const auto& cut = renderer.cutShort();
    if (!cut) return;
    throw VideoExportRendererError(Kind::exportFailed, "The sound of " +
                                                           Platform::quotedElidedName(cut->file.filename().string()) +
                                                           " could not be read to its end (" + cut->fault + ").");
}

// How far the picture has been written, so the sound can stay close behind it.
class PictureClock {
public:
    void reached(double seconds, bool done) {
        {
            std::lock_guard lock(mutex_);
            seconds_ = seconds;
            done_ = done_ || done;
        }
        changed_.notify_all();
    }
    // Releases every waiter for good.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
    }
    // Waits until the picture is close to `seconds` or done.
    void waitFor(double seconds) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ || seconds_ + audioLeadSeconds >= seconds; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    double seconds_ = 0;
    bool done_ = false;
};

// The movie the stages write into, one packet at a time. Its failures (a full disk, say) are the destination's.
class SharedMuxer {
public:
    SharedMuxer(const VideoExportDestination& destination, Platform::MediaMuxer::Container container)
        : destination_(destination), muxer_(writing([&] {
              return Platform::MediaMuxer(destination.openTemporary(), destination.temporaryPath(),
                                          {container, MediaTime::invalid(), true});
          })) {}

    int addStream(const Platform::StreamFormat& format) {
        return writing([&] { return muxer_.addStream(format); });
    }
    void start() {
        writing([&] { muxer_.start(); });
    }
    void write(int stream, std::vector<Platform::EncodedPacket> packets) {
        std::lock_guard lock(mutex_);
        writing([&] {
            for (auto& packet : packets) muxer_.write(stream, std::move(packet));
        });
    }
    void finish() {
        writing([&] { muxer_.finish(); });
    }

private:
    template <typename Step>
    auto writing(Step step) -> decltype(step()) {
        try {
            return step();
        } catch (const Platform::MediaError& error) {
            throw destination_.writeFailure(error);
        }
    }

    const VideoExportDestination& destination_;
    Platform::MediaMuxer muxer_;
    std::mutex mutex_;
};

// A frame every frame duration from 0 while before the end of the output (one at least), each time made as the
// export reaches it. The count stops where a frame's time would no longer fit in its 64 bits.
FrameTimes movieFrameTimes(const RenderContext& context) {
    MediaTime step = context.frameDuration;
    if (!step.isNumeric() || !(step.seconds() > 0)) step = MediaTime(1, 30);
    double duration = std::max(context.duration, 0.001);
    const std::int64_t most = std::numeric_limits<std::int64_t>::max() / step.value();
    auto at = [step](std::int64_t i) { return MediaTime(step.value() * i, step.timescale()); };
    double estimate = std::ceil(duration / step.seconds());
    std::int64_t count = estimate < double(most) ? std::max<std::int64_t>(std::int64_t(estimate), 1) : most;
    // The estimate may be one off either way where the division rounds: frame i belongs when its time is before the
    // end, as the times themselves are read.
    while (count > 1 && !(at(count - 1).seconds() < duration)) --count;
    while (count < most && at(count).seconds() < duration) ++count;
    return {count, at};
}

// The sound's length in samples at 48 kHz: the output's duration, but never past the end of what the composition
// holds (the sound after it would only be silence), and small enough that counting samples in it cannot overflow.
std::int64_t soundSamples(const RenderContext& context, double duration) {
    double held = context.asset.duration().seconds();
    double seconds = std::isfinite(held) && held > 0 ? std::min(duration, held) : duration;
    double samples = std::round(seconds * Platform::AudioRenderer::sampleRate);
    constexpr double most = double(std::numeric_limits<std::int64_t>::max() / 2);
    return samples > 0 ? std::int64_t(std::min(samples, most)) : 0;
}

Platform::VideoEncoder::Settings videoSettings(const RenderContext& context, VideoExportQuality quality) {
    Platform::VideoEncoder::Settings settings;
    settings.width = int(std::lround(context.outputSize.width));
    settings.height = int(std::lround(context.outputSize.height));
    double frameSeconds = context.frameDuration.seconds();
    settings.expectedFrameRate = frameSeconds > 0 ? std::max(1, int(std::lround(1 / frameSeconds))) : 30;
    settings.colorTags = Platform::VideoEncoder::ColorTags::bt709;
    settings.averageBitRate = averageBitRate(quality, context.outputSize);
    settings.pictureBytesInFlight = encoderPictureBytes;
    return settings;
}

} // namespace

void ExportProgressBox::reach(double seconds, double duration) {
    double fraction = seconds / std::max(duration, 0.001);
    double candidate = fraction >= 0 ? 0.02 + 0.97 * std::min(fraction, 1.0) : 0.02;
    std::lock_guard lock(mutex_);
    value_ = std::max(value_, candidate);
}

double ExportProgressBox::value() const {
    std::lock_guard lock(mutex_);
    return value_;
}

void reEncodeMovie(const RenderContext& context, const VideoExportDestination& destination,
                   Platform::MediaMuxer::Container container, VideoExportQuality quality,
                   const VideoExportCancellationToken* cancellationToken, ExportProgressBox& progress) {
    if (context.asset.tracks(Platform::AssetTrack::Kind::video).empty())
        throw VideoExportRendererError(Kind::missingVideoTrack);
    auto soundTracks = context.asset.tracks(Platform::AssetTrack::Kind::audio);
    // A movie without the sound the timeline plays would pass for a finished export.
    if (!soundIsReadable(soundTracks)) throw VideoExportRendererError(Kind::exportSessionUnavailable);

    Platform::VideoEncoder videoEncoder(videoSettings(context, quality));
    std::optional<Platform::AudioEncoder> audioEncoder;
    try {
        if (!soundTracks.empty()) audioEncoder.emplace(Platform::AudioEncoder::Settings{44100, 2, 128000});
    } catch (const Platform::MediaError& error) {
        qCWarning(editorLog(), "the export could not open its audio encoder: %s", error.what());
        throw VideoExportRendererError(Kind::exportSessionUnavailable);
    }
    SharedMuxer output(destination, container);
    int videoStream = output.addStream(videoEncoder.streamFormat());
    int audioStream = audioEncoder ? output.addStream(audioEncoder->streamFormat()) : -1;
    output.start();

    VideoExportFrames frames(context, Platform::VideoTrackDecoder::Pictures::yuvWherePossible);
    double duration = std::max(context.duration, 0.001);
    auto checkCancelled = [cancellationToken] {
        if (isCancelled(cancellationToken)) throw VideoExportRendererError(Kind::exportCancelled);
    };

    ComposedFrames composed(frames.outputFrameBytes());
    PictureClock picture;
    Platform::Pipeline pipeline;
    pipeline.onFailure([&picture] { picture.stop(); });
    startDrawing(pipeline, frames, movieFrameTimes(context), drawingWorkers(), cancellationToken, composed);
    pipeline.start("export.video", [&] {
        while (auto frame = composed.pop()) {
            checkCancelled();
            output.write(videoStream, frame->picture.isNull()
                                          ? videoEncoder.encode(lentPixels(frame->image), frame->time)
                                          : videoEncoder.encode(frame->picture, frame->time));
            progress.reach(frame->time.seconds(), duration);
            picture.reached(frame->time.seconds(), false);
        }
        if (pipeline.failed()) return;
        output.write(videoStream, videoEncoder.finish());
        picture.reached(duration, true);
    });
    if (audioEncoder) {
        pipeline.start("export.audio", [&] {
            Platform::AudioRenderer renderer(context.asset, context.audioMix);
            const std::int64_t total = soundSamples(context, duration);
            for (std::int64_t start = 0; start < total && !pipeline.failed(); start += audioChunkFrames) {
                picture.waitFor(double(start) / Platform::AudioRenderer::sampleRate);
                checkCancelled();
                int count = int(std::min<std::int64_t>(audioChunkFrames, total - start));
                MediaTime time(start, Platform::AudioRenderer::sampleRate);
                auto buffer =
                    Platform::AudioBuffer::ofFloat(renderer.render(start, count), Platform::AudioRenderer::channels,
                                                   Platform::AudioRenderer::sampleRate, time);
                requireWholeSound(renderer);
                output.write(audioStream, audioEncoder->encode(buffer, time));
            }
            if (pipeline.failed()) return;
            output.write(audioStream, audioEncoder->finish());
        });
    }
    pipeline.finish();
    output.finish();
}

} // namespace Editor::VideoExportRenderer
