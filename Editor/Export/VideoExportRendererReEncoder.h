#pragma once

// The re-encoding road of a movie export: every output frame drawn from the render context and encoded as H.264
// at the quality's average bit rate (BT.709), the mixed sound as AAC (44.1 kHz stereo, 128 kb/s), both into one
// movie with its index up front.
//
// Decoding, drawing and encoding the picture run as three stages on threads of their own, joined by short queues,
// and the sound runs beside them, held close behind the picture: memory stays the same however long the movie.
// The first failure of any stage stops all of them; the token stops them before the next frame or sound buffer.

#include "Editor/Export/VideoExportCancellationToken.h"
#include "Editor/Export/VideoExportDestination.h"
#include "Editor/Export/VideoExportRendererContext.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Platform/media/encoding/MediaMuxer.h"

#include <filesystem>
#include <mutex>

namespace Editor::VideoExportRenderer {

// The highest progress reached so far, written by the picture's encoder and read by whoever reports it.
class ExportProgressBox {
public:
    // Raises the value to 0.02 + 0.97 × the fraction of `duration` that `seconds` covers (0.02 for a time that is
    // negative or not a number); never lowers it.
    void reach(double seconds, double duration);
    double value() const;

private:
    mutable std::mutex mutex_;
    double value_ = 0.02;
};

// Writes the movie into the destination's temporary file (which it leaves uncommitted). Blocks until the movie is
// complete. Throws VideoExportRendererError (missingVideoTrack; exportSessionUnavailable when the sound of an audio
// track cannot be read or encoded; exportCancelled; the destination's failure when the movie cannot be written),
// Platform::MediaError, VideoCompositorError.
void reEncodeMovie(const RenderContext& context, const VideoExportDestination& destination,
                   Platform::MediaMuxer::Container container, VideoExportQuality quality,
                   const VideoExportCancellationToken* cancellationToken, ExportProgressBox& progress);

} // namespace Editor::VideoExportRenderer
