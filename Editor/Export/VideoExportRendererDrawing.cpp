#include "Editor/Export/VideoExportRendererDrawing.h"

#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "Platform/foundation/BoundedQueue.h"

#include <algorithm>
#include <memory>

namespace Editor::VideoExportRenderer {

namespace {

// Frames waiting between two stages: enough to ride out a slow frame, and no more than fit in a queue's bytes.
constexpr std::size_t queueDepth = 2;
constexpr std::size_t queueBytes = 32 << 20;
// What the drawing workers hold at once: each its source frames and the frames its compositor draws into and keeps
// (the output, the background behind it and the zoom's scratch frame) besides the frame it hands on, about four
// output frames. One worker draws a styled 1080p frame in a few milliseconds, as fast as x264's frame threads
// encode them; more workers for larger frames would only hold more memory, and smaller frames get several.
constexpr std::size_t drawingBytes = 64 << 20;
constexpr std::size_t outputFramesPerWorker = 4;

struct DecodedFrame {
    std::int64_t position = 0;
    VideoExportFrames::Sources sources;
};

// Drawn frames wait in order for one consumer: a few small ones, two 1080p ones, a single larger one.
std::size_t composedCapacity(std::size_t frameBytes) {
    return framesWithin(queueBytes / 2, frameBytes, queueDepth * 2);
}

} // namespace

ComposedFrames::ComposedFrames(std::size_t frameBytes)
    : Platform::ReorderingQueue<ComposedFrame>(composedCapacity(frameBytes)) {}

std::size_t framesWithin(std::size_t bytes, std::size_t frameBytes, std::size_t most) {
    return std::clamp<std::size_t>(bytes / std::max<std::size_t>(frameBytes, 1), 1, std::max<std::size_t>(most, 1));
}

FrameTimes FrameTimes::of(const std::vector<Platform::MediaTime>& times) {
    return {std::int64_t(times.size()), [&times](std::int64_t i) { return times[std::size_t(i)]; }};
}

void startDrawing(Platform::Pipeline& pipeline, VideoExportFrames& frames, FrameTimes times, int workers,
                  const VideoExportCancellationToken* token, ComposedFrames& out) {
    auto decoded = std::make_shared<Platform::BoundedQueue<DecodedFrame>>(
        framesWithin(queueBytes, frames.sourceFrameBytes(), queueDepth));
    std::size_t workerBytes = frames.sourceFrameBytes() + outputFramesPerWorker * frames.outputFrameBytes();
    workers = int(framesWithin(drawingBytes, workerBytes, std::size_t(std::max(workers, 1))));
    // Every frame in flight at once: one per worker, those waiting in `out` and the one its consumer holds.
    frames.keepOutputFrames(std::size_t(workers) + composedCapacity(frames.outputFrameBytes()) + 1);
    pipeline.onFailure([decoded, &out] {
        decoded->abort();
        out.abort();
    });
    pipeline.start("export.decode", [&frames, times = std::move(times), token, decoded] {
        for (std::int64_t i = 0; i < times.count; ++i) {
            if (token && token->isCancelled())
                throw VideoExportRendererError(VideoExportRendererError::Kind::exportCancelled);
            if (!decoded->push({i, frames.sourcesAt(times.at(i))})) return;
        }
        decoded->close();
    });
    bool plain = frames.isPlain();
    pipeline.startWorkers(
        "export.draw", workers,
        [&frames, &out, decoded, plain](int worker) {
            // The first worker draws with the video composition's own compositor, the others with fresh ones.
            std::unique_ptr<VideoBackgroundCompositor> own;
            if (worker > 0 && !plain) own = std::make_unique<VideoBackgroundCompositor>();
            while (auto frame = decoded->pop()) {
                ComposedFrame composed{{}, frames.unchangedPicture(frame->sources), frame->sources.time};
                if (composed.picture.isNull()) composed.picture = frames.composedPicture(frame->sources, own.get());
                if (composed.picture.isNull()) composed.image = frames.compose(frame->sources, own.get());
                if (!out.push(frame->position, std::move(composed))) return;
            }
        },
        [&out] { out.close(); });
}

} // namespace Editor::VideoExportRenderer
