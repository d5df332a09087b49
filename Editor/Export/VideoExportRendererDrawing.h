#pragma once

// The picture stages every export that draws its frames shares: one stage walks the decoders through the output
// times in order, and several workers draw the frames at once, each with a compositor of its own. The drawn frames
// leave in the order of their times, through a queue that holds only a few, so memory stays the same however long
// the export.
//
// Memory stays within bounds however large the frames too: each queue holds as many frames as fit in its share of
// bytes (a few 1080p frames, a single 8K one), and only as many workers draw at once as their frames fit.

#include "Editor/Export/VideoExportCancellationToken.h"
#include "Editor/Export/VideoExportRendererFrames.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/Pipeline.h"
#include "Platform/foundation/ReorderingQueue.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Editor::VideoExportRenderer {

// A finished frame: drawn in BGRA, or in the encoder's YUV (`image` then null): the decoder's own picture when that is
// the frame unchanged, or drawn straight in that form.
struct ComposedFrame {
    QImage image;
    Platform::YuvPicture picture;
    Platform::MediaTime time;
};

// Drawn frames waiting for the stage that uses them, in the order of their times.
class ComposedFrames : public Platform::ReorderingQueue<ComposedFrame> {
public:
    explicit ComposedFrames(std::size_t frameBytes);
};

// How many frames of `frameBytes` fit in `bytes`: at least one, at most `most`.
std::size_t framesWithin(std::size_t bytes, std::size_t frameBytes, std::size_t most);

// The output times of an export, each made when the decoding stage reaches it, so that no list of them is held
// however long the export: frame i (0 ≤ i < count) shows `at(i)`, in increasing order. `at` is called on the
// decoding stage's thread.
struct FrameTimes {
    std::int64_t count = 0;
    std::function<Platform::MediaTime(std::int64_t)> at;

    // The times of a list, which must outlive the stages that walk them.
    static FrameTimes of(const std::vector<Platform::MediaTime>& times);
};

// Starts the decoding stage and up to `workers` drawing workers (fewer for large frames) on `pipeline`, which feed
// `out` the frame of each time of `times` and close it after the last; `out` is aborted when the pipeline fails. The
// decoding stage throws VideoExportRendererError(exportCancelled) once `token` is set, seen before each frame; the
// workers throw what `frames.compose` throws. `frames` and `out` must outlive the pipeline's stages.
void startDrawing(Platform::Pipeline& pipeline, VideoExportFrames& frames, FrameTimes times, int workers,
                  const VideoExportCancellationToken* token, ComposedFrames& out);

} // namespace Editor::VideoExportRenderer
