#include "Editor/Compositor/VideoExportRendererSizing.h"

#include <algorithm>
#include <cmath>

namespace Editor::VideoExportRenderer {

namespace {

bool isFinitePositive(double seconds) { return std::isfinite(seconds) && seconds > 0; }

VideoExportResolution sizeRule(const VideoExportOptions& options) {
    if (options.format != VideoExportFormat::gif) return options.resolution;
    switch (options.gifSize) {
    case VideoExportGIFSize::medium:
        return VideoExportResolution::p480;
    case VideoExportGIFSize::large:
        return VideoExportResolution::p720;
    case VideoExportGIFSize::original:
        break;
    }
    return VideoExportResolution::source;
}

Size sizeAtShortSide(double base, double ratio) {
    return ratio >= 1 ? Size{base * ratio, base} : Size{base, base / ratio};
}

} // namespace

double exportSourceDuration(Platform::MediaTime assetDuration, const Platform::MediaTimeRange& videoTrackTimeRange) {
    double asset = assetDuration.seconds();
    double track = videoTrackTimeRange.end().seconds();
    if (isFinitePositive(asset) && isFinitePositive(track)) return std::min(asset, track);
    if (isFinitePositive(asset)) return asset;
    if (isFinitePositive(track)) return track;
    return 0;
}

Rect normalizedCropRect(const std::optional<VideoCropSelection>& selection, Size sourceSize) {
    if (!selection) {
        double width = isFinitePositive(sourceSize.width) ? sourceSize.width : 1920;
        double height = isFinitePositive(sourceSize.height) ? sourceSize.height : 1080;
        return {0, 0, width, height};
    }
    return VideoCropSelection::clampedPixelRect(selection->pixelRect(sourceSize), sourceSize);
}

Size resolvedOutputSize(Size cropSize, const VideoExportOptions& options) {
    VideoExportResolution rule = sizeRule(options);
    if (rule == VideoExportResolution::custom) {
        if (options.customOutputSize) return VideoCropGeometry::evenSize(*options.customOutputSize);
        rule = VideoExportResolution::source;
    }
    double sw = std::max(std::abs(cropSize.width), 2.0);
    double sh = std::max(std::abs(cropSize.height), 2.0);
    if (std::isnan(sw) || std::isnan(sh)) sw = 1920, sh = 1080;
    double r = aspectRatio(options.aspectPreset, {sw, sh});
    if (!isFinitePositive(r)) r = 16.0 / 9.0;
    Size size;
    switch (rule) {
    case VideoExportResolution::p480:
        size = sizeAtShortSide(480, r);
        break;
    case VideoExportResolution::p720:
        size = sizeAtShortSide(720, r);
        break;
    case VideoExportResolution::p1080:
        size = sizeAtShortSide(1080, r);
        break;
    case VideoExportResolution::fourK:
        size = sizeAtShortSide(2160, r);
        break;
    case VideoExportResolution::twoK:
        size = r >= 1 ? Size{2560, 2560 / r} : Size{2560 * r, 2560};
        break;
    case VideoExportResolution::source:
    case VideoExportResolution::custom:
        size = r < sw / sh ? Size{sw, sw / r} : Size{sh * r, sh};
        break;
    }
    return VideoCropGeometry::evenSize(size);
}

} // namespace Editor::VideoExportRenderer
