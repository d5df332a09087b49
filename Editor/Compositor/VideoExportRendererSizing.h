#pragma once

// The pure numbers of an export: how long the source plays, which source pixels are cut out and how large the
// output canvas is.

#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/MediaTimeRange.h"

#include <optional>

namespace Editor::VideoExportRenderer {

// The smaller of the asset's duration and the video track's end, of those that are finite and above 0; else 0.
double exportSourceDuration(Platform::MediaTime assetDuration, const Platform::MediaTimeRange& videoTrackTimeRange);

// The crop in source pixels, kept inside the frame; the whole frame without a selection (1920 × 1080 for a source
// size that is not finite and positive).
Rect normalizedCropRect(const std::optional<VideoCropSelection>& selection, Size sourceSize);

// The even output canvas for a crop of `cropSize`: the size rule of the options (the GIF size for GIFs) at the
// aspect preset's ratio; the canvas holds the whole crop.
Size resolvedOutputSize(Size cropSize, const VideoExportOptions& options);

} // namespace Editor::VideoExportRenderer
