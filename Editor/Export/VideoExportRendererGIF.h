#pragma once

// Writes an edited project as an animated GIF: the render context's frames at the options' GIF rate, each drawn at
// exactly its time, with one palette shared by all frames.
//
// Each frame is drawn once, on several threads: its colours go into the palette and its pixels into a nameless file
// beside the destination, from which the second pass maps the frames onto the palette, again on several threads,
// and writes them in order. Memory stays flat for any length; the disk holds the frames meanwhile. Written into a
// temporary file beside the destination and renamed over it only when complete.

#include "Editor/Export/VideoExportCancellationToken.h"
#include "Editor/Export/VideoExportRendererContext.h"
#include "Editor/Export/VideoExportRendererMovie.h"
#include "Editor/Look/VideoExportOptions.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <memory>
#include <vector>

namespace Editor::VideoExportRenderer {

// The output times of the frames: i / fps for i below ⌈fps × duration⌉ (at least one frame), none later than
// 0.001 s before the end, in media time of timescale 600.
std::vector<Platform::MediaTime> gifFrameTimes(double duration, double framesPerSecond);
// Each frame's delay in hundredths of a second, so that the delays add up to the frames' own span (frames of a
// rate that does not divide 100 alternate, as 7, 6, 7 at 15 a second).
std::vector<int> gifFrameDelays(int frameCount, double framesPerSecond);

// Awaited on the main thread; the frames are drawn and written on a pool thread. The handler is called on the
// awaiting thread with 0.02, then after each frame drawn and after each frame written the share of those steps done
// (each frame counting twice), held within 0.02 … 0.99, then
// 1.0 once the file is in place. Throws VideoExportRendererError: exportFailed for a destination that is a folder,
// the recording or one of its companions; gifDestinationUnavailable when the file cannot be written;
// gifFrameGenerationFailed when a frame cannot be drawn; exportCancelled once the token is set (seen before each
// frame).
QCoro::Task<void> exportGIF(RenderContext context, std::filesystem::path targetURL, VideoExportOptions options,
                            std::shared_ptr<const VideoExportCancellationToken> cancellationToken,
                            ExportProgressHandler progressHandler);

} // namespace Editor::VideoExportRenderer
