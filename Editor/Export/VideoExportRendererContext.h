#pragma once

// Everything one export needs before a file is written: what to read, how every output frame is drawn, how long
// the output lasts, its pixel size and frame length, and whether the recording may simply be copied.
//
// `makeRenderContext` opens media files and builds the edited timeline: it awaits that work on a pool thread, so
// it may be awaited from the main thread. A context is not changed after it is returned; the writer reads it from
// its own threads.

#include "Editor/Compositor/VideoExportRendererOverlay.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/VideoComposition.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/composition/AudioMix.h"
#include "Platform/media/composition/Composition.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <QTransform>

namespace Editor::VideoExportRenderer {

// How a plain export draws the recording: its stored frame through one transform onto a black output frame.
struct PlainVideoLayer {
    int32_t trackID = 0;
    QTransform transform; // stored pixels to output pixels, y down
};

struct RenderContext {
    // What the writer reads: the edited timeline, or the recording's own tracks laid end to end.
    Platform::Composition asset;
    double duration = 0.001; // seconds of output, at least 0.001
    Size outputSize;         // pixels, even
    Platform::MediaTime frameDuration;
    // The picture: the frame compositor with its instructions (a styled look, a facecam, several sources), unless
    // the plain layer is set, which then draws every frame instead. Render size, frame length and colour tags
    // either way.
    VideoComposition videoComposition;
    std::optional<PlainVideoLayer> plainLayer;
    // Drawn over every frame; null when nothing is.
    std::shared_ptr<const VideoExportOverlay> overlay;
    // Nothing would change the recording's picture or sound: the movie may be a copy of `sourceURL`.
    bool isIdentity = false;
    std::filesystem::path sourceURL;
    // Volumes and fades of a timeline that mixes several sources; none otherwise.
    std::optional<Platform::AudioMix> audioMix;
    // The audio files such a timeline opened, kept open while the export runs.
    std::vector<std::shared_ptr<const Platform::Asset>> audioAssets;
};

// Throws VideoExportRendererError (missingVideoTrack, emptyTimeline), Platform::MediaError when a file cannot be
// read, and the failures of the multi-source build.
QCoro::Task<RenderContext> makeRenderContext(std::filesystem::path sourceURL, VideoExportOptions options,
                                             TimelineEditSnapshot edits);

// The same, blocking the calling thread.
RenderContext buildRenderContext(const std::filesystem::path& sourceURL, const VideoExportOptions& options,
                                 const TimelineEditSnapshot& edits);

} // namespace Editor::VideoExportRenderer
