#include "Editor/Look/VideoExportOptions.h"

#include <algorithm>
#include <cmath>

namespace Editor {

const VideoExportOptions& VideoExportOptions::defaultOptions() {
    static const VideoExportOptions options;
    return options;
}

namespace {

double fixedFramesPerSecond(VideoExportFrameRate rate) {
    switch (rate) {
    case VideoExportFrameRate::fps15:
        return 15;
    case VideoExportFrameRate::fps20:
        return 20;
    case VideoExportFrameRate::fps24:
        return 24;
    case VideoExportFrameRate::fps25:
        return 25;
    case VideoExportFrameRate::fps30:
        return 30;
    case VideoExportFrameRate::fps60:
        return 60;
    case VideoExportFrameRate::source:
        break;
    }
    return 0;
}

} // namespace

Platform::MediaTime frameDuration(VideoExportFrameRate rate, const Platform::AssetTrack& sourceTrack) {
    double f = fixedFramesPerSecond(rate);
    if (rate == VideoExportFrameRate::source) {
        f = static_cast<float>(sourceTrack.nominalFrameRate);
        if (!std::isfinite(f) || f <= 0) return {1000, 60000};
    }
    double timescale = std::clamp(std::round(f * 1000), 1.0, 240000.0);
    return {1000, static_cast<int32_t>(timescale)};
}

double gifFramesPerSecond(VideoExportFrameRate rate) {
    return rate == VideoExportFrameRate::source ? 15 : fixedFramesPerSecond(rate);
}

std::int64_t averageBitRate(VideoExportQuality quality, Size size) {
    double factor = quality == VideoExportQuality::low      ? 4'000'000
                    : quality == VideoExportQuality::medium ? 8'000'000
                                                            : 14'000'000;
    double pixels = size.width * size.height;
    if (!(pixels >= 1)) pixels = 1;
    // A size that is not finite cannot come from the sizing rules; hold the rate at an encoder's bounds anyway.
    double rate = std::min(std::trunc(pixels * factor / 2'073'600), 2e9);
    return static_cast<std::int64_t>(rate);
}

} // namespace Editor
