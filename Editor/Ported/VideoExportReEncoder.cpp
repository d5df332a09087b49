#include "Editor/Ported/VideoExportReEncoder.h"

#include "Editor/Ported/VideoBackgroundCompositor.h"
#include "Editor/Ported/VideoExportFrames.h"
#include "Editor/Ported/VideoExportRendererError.h"
#include "Platform/BoundedQueue.h"
#include "Platform/MediaError.h"
#include "Platform/ReorderingQueue.h"
#include "Platform/media/AudioEncoder.h"
#include "Platform/media/AudioRenderer.h"
#include "Platform/media/VideoEncoder.h"

#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <thread>

namespace Editor::VideoExportRenderer {

namespace {

using Kind = VideoExportRendererError::Kind;
using Platform::MediaTime;

// Frames waiting between two stages: enough to ride out a slow frame, few enough that 4K frames stay cheap.
constexpr std::size_t queueDepth = 3;
// Sound is rendered and encoded in pieces this long (at 48 kHz), never shorter except at the end.
constexpr int audioChunkFrames = 8192;
// How far the sound may run ahead of the picture, so the two interleave in the file.
constexpr double audioLeadSeconds = 0.5;

struct DecodedFrame {
    std::int64_t position = 0;
    VideoExportFrames::Sources sources;
};

struct ComposedFrame {
    QImage image;
    MediaTime time;
};

// Drawing a styled 1080p frame takes longer than decoding or encoding one: several workers draw at once, each with
// a compositor of its own, leaving processors to the decoder and to x264.
int drawingWorkers() { return std::clamp(QThread::idealThreadCount() / 3, 1, 4); }

void nameThread(const char* name) { pthread_setname_np(pthread_self(), name); }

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

// What the stages share: the muxer, the first failure, and how far the picture has been written.
class Pipeline {
public:
    Pipeline(const std::filesystem::path& file, Platform::MediaMuxer::Container container)
        : muxer(file, {container, MediaTime::invalid(), true}) {}

    Platform::MediaMuxer muxer;
    Platform::BoundedQueue<DecodedFrame> decoded{queueDepth};
    Platform::ReorderingQueue<ComposedFrame> composed{queueDepth * 2};

    void write(int stream, std::vector<Platform::EncodedPacket> packets) {
        std::lock_guard lock(muxerMutex_);
        for (auto& packet : packets) muxer.write(stream, std::move(packet));
    }

    // Keeps the first failure and stops every stage.
    void fail(std::exception_ptr error) {
        {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = error;
            failed_ = true;
        }
        decoded.abort();
        composed.abort();
        changed_.notify_all();
    }
    bool failed() const { return failed_.load(); }
    std::exception_ptr error() {
        std::lock_guard lock(mutex_);
        return error_;
    }

    // Runs one stage, turning its exception into the pipeline's failure.
    template <typename Stage>
    std::thread start(const char* name, Stage stage) {
        return std::thread([this, name, stage = std::move(stage)]() mutable {
            nameThread(name);
            try {
                stage();
            } catch (...) {
                fail(std::current_exception());
            }
        });
    }

    void pictureReached(double seconds, bool done) {
        {
            std::lock_guard lock(mutex_);
            pictureSeconds_ = seconds;
            pictureDone_ = pictureDone_ || done;
        }
        changed_.notify_all();
    }
    // Waits until the picture is close to `seconds`, is done, or the pipeline failed.
    void waitForPicture(double seconds) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || pictureDone_ || pictureSeconds_ + audioLeadSeconds >= seconds; });
    }

private:
    std::mutex muxerMutex_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::exception_ptr error_;
    std::atomic<bool> failed_{false};
    double pictureSeconds_ = 0;
    bool pictureDone_ = false;
};

std::vector<MediaTime> frameTimes(const RenderContext& context) {
    MediaTime step = context.frameDuration;
    if (!step.isNumeric() || !(step.seconds() > 0)) step = MediaTime(1, 30);
    double duration = std::max(context.duration, 0.001);
    std::vector<MediaTime> times;
    for (int64_t i = 0;; ++i) {
        MediaTime time(step.value() * i, step.timescale());
        if (!(time.seconds() < duration)) break;
        times.push_back(time);
    }
    return times;
}

Platform::VideoEncoder::Settings videoSettings(const RenderContext& context, VideoExportQuality quality) {
    Platform::VideoEncoder::Settings settings;
    settings.width = int(std::lround(context.outputSize.width));
    settings.height = int(std::lround(context.outputSize.height));
    double frameSeconds = context.frameDuration.seconds();
    settings.expectedFrameRate = frameSeconds > 0 ? std::max(1, int(std::lround(1 / frameSeconds))) : 30;
    settings.colorTags = Platform::VideoEncoder::ColorTags::bt709;
    settings.averageBitRate = averageBitRate(quality, context.outputSize);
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

void reEncodeMovie(const RenderContext& context, const std::filesystem::path& file,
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
    } catch (const Platform::MediaError&) {
        throw VideoExportRendererError(Kind::exportSessionUnavailable);
    }
    Pipeline pipeline(file, container);
    int videoStream = pipeline.muxer.addStream(videoEncoder.streamFormat());
    int audioStream = audioEncoder ? pipeline.muxer.addStream(audioEncoder->streamFormat()) : -1;
    pipeline.muxer.start();

    VideoExportFrames frames(context);
    std::vector<MediaTime> times = frameTimes(context);
    double duration = std::max(context.duration, 0.001);
    auto checkCancelled = [cancellationToken] {
        if (isCancelled(cancellationToken)) throw VideoExportRendererError(Kind::exportCancelled);
    };

    std::vector<std::thread> stages;
    stages.push_back(pipeline.start("export.decode", [&] {
        for (std::size_t i = 0; i < times.size(); ++i) {
            checkCancelled();
            if (!pipeline.decoded.push({std::int64_t(i), frames.sourcesAt(times[i])})) return;
        }
        pipeline.decoded.close();
    }));
    int workers = drawingWorkers();
    std::atomic<int> finishedWorkers{0};
    for (int worker = 0; worker < workers; ++worker) {
        stages.push_back(pipeline.start("export.draw", [&, worker] {
            // The first worker draws with the video composition's own compositor, the others with fresh ones.
            std::unique_ptr<VideoBackgroundCompositor> own;
            if (worker > 0 && !context.plainLayer) own = std::make_unique<VideoBackgroundCompositor>();
            while (auto decoded = pipeline.decoded.pop()) {
                ComposedFrame frame{frames.compose(decoded->sources, own.get()), decoded->sources.time};
                if (!pipeline.composed.push(decoded->position, std::move(frame))) return;
            }
            if (++finishedWorkers == workers) pipeline.composed.close();
        }));
    }
    stages.push_back(pipeline.start("export.video", [&] {
        while (auto frame = pipeline.composed.pop()) {
            checkCancelled();
            pipeline.write(videoStream, videoEncoder.encode(lentPixels(frame->image), frame->time));
            progress.reach(frame->time.seconds(), duration);
            pipeline.pictureReached(frame->time.seconds(), false);
        }
        if (pipeline.failed()) return;
        pipeline.write(videoStream, videoEncoder.finish());
        pipeline.pictureReached(duration, true);
    }));
    if (audioEncoder) {
        stages.push_back(pipeline.start("export.audio", [&] {
            Platform::AudioRenderer renderer(context.asset, context.audioMix);
            auto total = std::int64_t(std::llround(duration * Platform::AudioRenderer::sampleRate));
            for (std::int64_t start = 0; start < total && !pipeline.failed(); start += audioChunkFrames) {
                pipeline.waitForPicture(double(start) / Platform::AudioRenderer::sampleRate);
                checkCancelled();
                int count = int(std::min<std::int64_t>(audioChunkFrames, total - start));
                MediaTime time(start, Platform::AudioRenderer::sampleRate);
                auto buffer =
                    Platform::AudioBuffer::ofFloat(renderer.render(start, count), Platform::AudioRenderer::channels,
                                                   Platform::AudioRenderer::sampleRate, time);
                pipeline.write(audioStream, audioEncoder->encode(buffer, time));
            }
            if (pipeline.failed()) return;
            pipeline.write(audioStream, audioEncoder->finish());
        }));
    }
    for (auto& stage : stages) stage.join();
    if (auto error = pipeline.error()) std::rethrow_exception(error);
    pipeline.muxer.finish();
}

} // namespace Editor::VideoExportRenderer
