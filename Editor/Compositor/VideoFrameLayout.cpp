#include "Editor/Compositor/VideoFrameLayout.h"

#include "Editor/Look/VideoCropSelection.h"
#include "Platform/media/pictures/FrameSizeLimit.h"

#include <algorithm>
#include <cmath>

namespace Editor {
namespace {

Rect centred(Point centre, double width, double height) {
    return {centre.x - width / 2, centre.y - height / 2, width, height};
}

// The crop's size as it is fitted. A crop holding a number that is not finite was shown whole (the clamped crop),
// so it is fitted as that, not as NaN.
Size fittedCropSize(const Rect& cropRect, const Rect& clamped) {
    bool finite = std::isfinite(cropRect.x) && std::isfinite(cropRect.y) && std::isfinite(cropRect.width) &&
                  std::isfinite(cropRect.height);
    if (!finite) return clamped.size();
    return {std::abs(cropRect.width), std::abs(cropRect.height)};
}

// Each edge of `rect` rounded to the nearest pixel boundary.
QRect roundedPixels(const Rect& rect) {
    int left = int(std::lround(rect.minX()));
    int top = int(std::lround(rect.minY()));
    int right = int(std::lround(rect.maxX()));
    int bottom = int(std::lround(rect.maxY()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A rectangle of `size` whole pixels about `rect`'s centre.
QRect centredPixels(const Rect& rect, QSize size) {
    auto start = [](double middle, int length) { return int(std::lround(middle - length / 2.0)); };
    return {start(rect.midX(), size.width()), start(rect.midY(), size.height()), size.width(), size.height()};
}

} // namespace

QSize renderPixels(Size renderSize) {
    auto side = [](double value, int fallback) {
        if (!std::isfinite(value) || value <= 0) return fallback;
        return int(std::clamp(std::lround(value), 1L, long(Platform::FrameSizeLimit::largestSide)));
    };
    return {side(renderSize.width, 1920), side(renderSize.height, 1080)};
}

VideoFrameLayout VideoFrameLayout::make(const VideoBackgroundCompositionInstruction::Fields& fields) {
    VideoFrameLayout layout;
    const VideoBackgroundStyling& styling = fields.styling;
    layout.frameSize = renderPixels(fields.renderSize);
    double W = layout.frameSize.width();
    double H = layout.frameSize.height();
    layout.shortSide = std::min(W, H);
    layout.crop = VideoCropSelection::clampedPixelRect(fields.cropRect, fields.normalizedSize);

    double pad = layout.shortSide * styling.paddingRatio;
    if (!std::isfinite(pad)) pad = 0;
    double stageWidth = std::max(W - 2 * pad, 2.0);
    double stageHeight = std::max(H - 2 * pad, 2.0);
    Point centre{W / 2, H / 2};
    layout.stage = centred(centre, stageWidth, stageHeight);

    Size crop = fittedCropSize(fields.cropRect, layout.crop);
    double dw = std::max(crop.width, 1.0);
    double dh = std::max(crop.height, 1.0);
    double fitScale = std::min(stageWidth / dw, stageHeight / dh);
    layout.fitted = centred(centre, crop.width * fitScale, crop.height * fitScale);

    layout.hasInset = styling.inset.amountRatio > 0;
    layout.plate = layout.fitted;
    layout.content = layout.fitted;
    if (layout.hasInset) {
        layout.content =
            VideoInsetGeometry::contentRect(layout.fitted, styling.inset.amountRatio, styling.inset.balance);
        if (layout.content == Rect{}) layout.plate = {};
    }

    const Rect& k = layout.content;
    double placeScale = std::min(k.width / dw, k.height / dh);
    Point contentCentre{k.midX(), k.midY()};
    layout.imageRect = centred(contentCentre, layout.crop.width * placeScale, layout.crop.height * placeScale);
    layout.videoRect = centred(contentCentre, crop.width * placeScale, crop.height * placeScale);
    bool finite = std::isfinite(layout.imageRect.x) && std::isfinite(layout.imageRect.y) &&
                  std::isfinite(layout.imageRect.width) && std::isfinite(layout.imageRect.height);
    if (finite)
        layout.imagePixels = fields.picturePixels.isEmpty() ? roundedPixels(layout.imageRect)
                                                            : centredPixels(layout.imageRect, fields.picturePixels);
    double radius = layout.shortSide * styling.borderRadiusRatio;
    layout.cornerRadius = std::isfinite(radius) ? std::max(radius, 0.0) : 0;
    return layout;
}

} // namespace Editor
