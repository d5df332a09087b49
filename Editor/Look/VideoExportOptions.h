#pragma once

// Everything one export is asked to make: size rule, container, frame rate, quality, the GIF settings, the aspect
// of the canvas, the look around the video and the recording's side files. The editor fills a copy of the default
// from the project and the export panel; every export stage reads its own copy.

#include "Editor/Foundation/Geometry.h"
#include "Editor/Foundation/RawValueEnum.h"
#include "Editor/Look/CursorOverlaySettings.h"
#include "Editor/Look/FacecamSettings.h"
#include "Editor/Look/VideoBackgroundStyling.h"
#include "Editor/Look/VideoCropSelection.h"
#include "Editor/Look/VideoExportResolution.h"
#include "Editor/Look/VideoPreviewAspectPreset.h"
#include "Platform/foundation/CursorTelemetry.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/Asset.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace Editor {

enum class VideoExportFormat { mov, mp4, gif };
enum class VideoExportFrameRate { source, fps15, fps20, fps24, fps25, fps30, fps60 };
enum class VideoExportQuality { low, medium, highSource };
enum class VideoExportGIFSize { medium, large, original };

template <>
struct RawValues<VideoExportFormat> {
    static constexpr std::array table{std::pair{VideoExportFormat::mov, "mov"},
                                      std::pair{VideoExportFormat::mp4, "mp4"},
                                      std::pair{VideoExportFormat::gif, "gif"}};
};

template <>
struct RawValues<VideoExportFrameRate> {
    static constexpr std::array table{
        std::pair{VideoExportFrameRate::source, "source"}, std::pair{VideoExportFrameRate::fps15, "fps15"},
        std::pair{VideoExportFrameRate::fps20, "fps20"},   std::pair{VideoExportFrameRate::fps24, "fps24"},
        std::pair{VideoExportFrameRate::fps25, "fps25"},   std::pair{VideoExportFrameRate::fps30, "fps30"},
        std::pair{VideoExportFrameRate::fps60, "fps60"}};
};

template <>
struct RawValues<VideoExportQuality> {
    static constexpr std::array table{std::pair{VideoExportQuality::low, "low"},
                                      std::pair{VideoExportQuality::medium, "medium"},
                                      std::pair{VideoExportQuality::highSource, "highSource"}};
};

template <>
struct RawValues<VideoExportGIFSize> {
    static constexpr std::array table{std::pair{VideoExportGIFSize::medium, "medium"},
                                      std::pair{VideoExportGIFSize::large, "large"},
                                      std::pair{VideoExportGIFSize::original, "original"}};
};

struct VideoExportOptions {
    VideoExportResolution resolution = VideoExportResolution::p1080;
    VideoExportFormat format = VideoExportFormat::mov;
    VideoExportFrameRate frameRate = VideoExportFrameRate::fps30;
    VideoExportQuality quality = VideoExportQuality::highSource;
    VideoExportGIFSize gifSize = VideoExportGIFSize::medium;
    bool gifLoops = true;
    VideoPreviewAspectPreset aspectPreset = VideoPreviewAspectPreset::autoAspect;
    VideoBackgroundStyling styling = VideoBackgroundStyling::none();
    std::optional<VideoCropSelection> cropSelection;
    std::optional<Size> customOutputSize;
    CursorOverlaySettings cursorOverlay = CursorOverlaySettings::hidden();
    std::optional<std::filesystem::path> cursorTelemetryURL;
    // The track at `cursorTelemetryURL` as the editor read it when it opened the recording: drawn from instead of
    // the file, which is then not parsed again for every preview and export. None: the file is read.
    std::shared_ptr<const Platform::CursorTelemetryPayload> cursorTelemetry;
    std::optional<std::filesystem::path> facecamVideoURL;
    // When the facecam movie started, relative to the screen video.
    std::optional<std::int64_t> facecamOffsetMs;
    std::optional<FacecamSettings> facecamFallbackSettings;

    // Built once.
    static const VideoExportOptions& defaultOptions();

    bool operator==(const VideoExportOptions&) const = default;
};

// Whether the file was copied without re-encoding, and the pixel size written.
struct VideoExportResult {
    bool didPassthrough = false;
    Size outputSize;

    bool operator==(const VideoExportResult&) const = default;
};

// One output frame: 1000 over f × 1000 so that rates such as 29.97 keep their exact length. `source` takes the
// track's nominal rate, or 60 frames per second when the track gives none.
Platform::MediaTime frameDuration(VideoExportFrameRate rate, const Platform::AssetTrack& sourceTrack);

// Frames per second of a GIF at this rate (`source` makes 15).
double gifFramesPerSecond(VideoExportFrameRate rate);

// The average video bit rate of a re-encode: the quality's rate for a 1920 × 1080 frame scaled by pixel count.
std::int64_t averageBitRate(VideoExportQuality quality, Size size);

} // namespace Editor
