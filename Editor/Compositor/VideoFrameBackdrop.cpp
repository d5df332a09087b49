#include "Editor/Compositor/VideoFrameBackdrop.h"

#include "Editor/Compositor/CompositorColor.h"
#include "Editor/Compositor/FrameBackground.h"
#include "Editor/Compositor/GaussianBlur.h"
#include "Editor/Compositor/RoundedPath.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <variant>

namespace Editor {
namespace {

QRectF toQRect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

double limitedRadius(double radius, const Rect& r) {
    return std::clamp(radius, 0.0, std::max(std::min(r.width, r.height) / 2, 0.0));
}

QImage backgroundImage(const VideoBackgroundStyling& styling, const VideoFrameLayout& layout) {
    QImage image = FrameBackground::make(styling.background, layout.frameSize);
    bool blurs = styling.backgroundBlurRatio > 0 &&
                 !std::holds_alternative<BackgroundStyle::Transparent>(styling.background.value) &&
                 !FrameBackground::isUniform(styling.background);
    if (blurs) GaussianBlur::blur(image, layout.shortSide * styling.backgroundBlurRatio);
    return image;
}

void drawShadow(QImage& base, const Rect& shape, double radius, double intensity, double pixelScale) {
    if (shape.isEmpty()) return;
    // A stored intensity can be any number; a blur or drop beyond the frame's own size looks no different and
    // would only make the shadow's bitmap (the shape plus three blur radii around it) grow without bound.
    double shortSide = std::min(base.width(), base.height());
    double blur = std::min(38 * intensity * pixelScale, shortSide / 2);
    double drop = std::min(18 * intensity * pixelScale, shortSide);
    int pad = int(std::ceil(3 * blur)) + 2;
    int originX = int(std::floor(shape.x)) - pad;
    int originY = int(std::floor(shape.y + drop)) - pad;
    QSize size(int(std::ceil(shape.width)) + 2 * pad + 2, int(std::ceil(shape.height)) + 2 * pad + 2);
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF rect(shape.x - originX, shape.y + drop - originY, shape.width, shape.height);
        painter.fillPath(roundedPath(rect, limitedRadius(radius, shape)), Qt::black);
    }
    GaussianBlur::blur(mask, blur);
    QPainter painter(&base);
    painter.setOpacity(std::min(0.55 * intensity, 1.0));
    painter.drawImage(QPoint(originX, originY), mask); // an alpha-only image draws as black of that alpha
}

void drawPlate(QImage& base, const VideoFrameLayout& layout, const VideoInsetStyling& inset) {
    if (layout.plate.isEmpty()) return;
    QPainter painter(&base);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(toQRect(layout.plate), limitedRadius(layout.cornerRadius, layout.plate)),
                     toQColor(inset.color, inset.opacity));
}

QImage baseImage(const VideoBackgroundStyling& styling, const VideoFrameLayout& layout, double pixelScale) {
    QImage base = backgroundImage(styling, layout);
    double shadow = styling.shadowIntensity;
    bool drawsPlate = layout.hasInset && styling.inset.opacity > 0;
    if (shadow > 0 && std::isfinite(shadow)) {
        const Rect& shape = drawsPlate ? layout.plate : layout.videoRect;
        drawShadow(base, shape, layout.cornerRadius, shadow, pixelScale);
    }
    if (drawsPlate) drawPlate(base, layout, styling.inset);
    return base;
}

std::vector<VideoFrameBackdrop::EdgePixel> edgePixels(const VideoFrameLayout& layout, QRect pixels) {
    std::vector<VideoFrameBackdrop::EdgePixel> edges;
    if (pixels.isEmpty()) return edges;
    QImage mask(pixels.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF rect = toQRect(layout.videoRect).translated(-pixels.x(), -pixels.y());
        painter.fillPath(roundedPath(rect, limitedRadius(layout.cornerRadius, layout.videoRect)), Qt::black);
    }
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            if (line[x] < 255) edges.push_back({pixels.x() + x, pixels.y() + y, line[x]});
    }
    return edges;
}

// The crop was clamped in the normalized size, with its own 1920 × 1080 stand-in for an unusable size.
double normalizedSide(double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

} // namespace

QSize VideoFrameBackdrop::pictureSizeDrawn(const VideoBackgroundCompositionInstruction::Fields& fields) {
    // A turned picture is turned at its stored size, before any of this applies.
    if (!fields.preferredTransform.isIdentity()) return {};
    VideoFrameLayout layout = VideoFrameLayout::make(fields);
    QRect whole = layout.imagePixels;
    if (whole.isEmpty() || !(layout.crop.width > 0) || !(layout.crop.height > 0)) return {};
    double width = whole.width() * normalizedSide(fields.normalizedSize.width, 1920) / layout.crop.width;
    double height = whole.height() * normalizedSide(fields.normalizedSize.height, 1080) / layout.crop.height;
    if (!(width >= 1 && height >= 1 && width < 1e5 && height < 1e5)) return {};
    return {int(std::lround(width)), int(std::lround(height))};
}

QRect VideoFrameBackdrop::evenWholePictureRect(const VideoBackgroundCompositionInstruction::Fields& fields) {
    if (!fields.preferredTransform.isIdentity()) return {};
    VideoFrameLayout layout = VideoFrameLayout::make(fields);
    QRect whole = layout.imagePixels;
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    bool uncropped = near(layout.crop.x, 0) && near(layout.crop.y, 0) &&
                     near(layout.crop.width, normalizedSide(fields.normalizedSize.width, 1920)) &&
                     near(layout.crop.height, normalizedSide(fields.normalizedSize.height, 1080));
    auto even = [](int value) { return value % 2 == 0; };
    bool evenEdges = even(whole.x()) && even(whole.y()) && even(whole.width()) && even(whole.height()) &&
                     even(layout.frameSize.width()) && even(layout.frameSize.height());
    if (!uncropped || !evenEdges || whole.isEmpty() || !QRect(QPoint(0, 0), layout.frameSize).contains(whole))
        return {};
    return whole;
}

VideoFrameBackdrop VideoFrameBackdrop::make(const VideoBackgroundCompositionInstruction::Fields& fields,
                                            QSize sourceSize) {
    VideoFrameBackdrop backdrop;
    backdrop.layout = VideoFrameLayout::make(fields);
    const VideoFrameLayout& layout = backdrop.layout;
    backdrop.base = baseImage(fields.styling, layout, fields.pixelScale);

    QRect whole = layout.imagePixels;
    QRect pixels = whole.intersected(QRect(QPoint(0, 0), layout.frameSize));
    if (pixels.isEmpty() || whole.isEmpty() || sourceSize.isEmpty()) return backdrop;
    // The crop in the source's own pixels, then only the part that lands inside the frame.
    double toSourceX = sourceSize.width() / normalizedSide(fields.normalizedSize.width, 1920);
    double toSourceY = sourceSize.height() / normalizedSide(fields.normalizedSize.height, 1080);
    QRectF crop(layout.crop.x * toSourceX, layout.crop.y * toSourceY, layout.crop.width * toSourceX,
                layout.crop.height * toSourceY);
    double perPixelX = crop.width() / whole.width();
    double perPixelY = crop.height() / whole.height();
    backdrop.sourceRect =
        QRectF(crop.x() + (pixels.x() - whole.x()) * perPixelX, crop.y() + (pixels.y() - whole.y()) * perPixelY,
               pixels.width() * perPixelX, pixels.height() * perPixelY);
    backdrop.videoPixels = pixels;
    backdrop.edges = edgePixels(layout, pixels);
    return backdrop;
}

} // namespace Editor
