#include "Editor/Compositor/FacecamLayer.h"

#include "Editor/Compositor/CompositorColor.h"
#include "Editor/Compositor/FacecamOverlayLayout.h"
#include "Editor/Compositor/RoundedPath.h"
#include "Editor/Compositor/VideoFrameLayout.h"
#include "Editor/TimelineEdits/TimelineCameraClips.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Editor::FacecamLayer {
namespace {

double facecamDuration(const VideoBackgroundCompositionInstruction::Fields& fields) {
    double duration = fields.editPlan.segments.empty() ? fields.timeRange.duration.seconds()
                                                       : fields.editPlan.segments.back().sourceEnd;
    return std::isfinite(duration) && duration > 0 ? duration : 0;
}

double grown(double bubble, double full, double amount) { return bubble + (full - bubble) * amount; }

} // namespace

std::optional<Placement> place(const VideoBackgroundCompositionInstruction& instruction, double seconds) {
    const auto& fields = instruction.fields();
    if (!fields.facecamTrackID) return std::nullopt;
    const TimelineExportEditPlan& plan = instruction.playPlan ? *instruction.playPlan : fields.editPlan;
    auto amount = plan.cameraFullScreenAmount(seconds);
    if (!amount) return std::nullopt;
    double f = std::clamp(*amount, 0.0, 1.0);
    double sourceTime = fields.editPlan.sourceTime(seconds).value_or(seconds);
    auto settings = TimelineCameraClips::activeCameraSettings(fields.edits, sourceTime, facecamDuration(fields),
                                                              fields.facecamFallbackSettings);
    if (!settings) return std::nullopt;
    QSize frame = renderPixels(fields.renderSize);
    double W = frame.width();
    double H = frame.height();
    Rect bubble = FacecamOverlayLayout::frame({W, H}, *settings);
    if (bubble.isEmpty()) return std::nullopt;

    Placement placement;
    placement.rect = {grown(bubble.x, 0, f), grown(bubble.y, 0, f), grown(bubble.width, W, f),
                      grown(bubble.height, H, f)};
    placement.cornerRadius = std::min((1 - f) * FacecamOverlayLayout::cornerRadius(bubble, *settings),
                                      std::min(placement.rect.width, placement.rect.height) / 2);
    FacecamSettings clamped = settings->clamped();
    placement.borderWidth = (1 - f) * clamped.borderWidth * fields.pixelScale;
    placement.borderColor = toQColor(SerializableColor::fromHex(clamped.borderColor, 1.0));
    placement.fullScreenAmount = f;
    placement.overZoom = f > 0;
    return placement;
}

const QImage& roundedMask(MaskCache& cache, const QRectF& target, QRect tile, double radius) {
    if (cache.rect == target && cache.radius == radius && !cache.mask.isNull()) return cache.mask;
    QImage mask(tile.size(), QImage::Format_Alpha8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-tile.x(), -tile.y());
    painter.fillPath(roundedPath(target, radius), Qt::black);
    painter.end();
    cache = {target, radius, mask};
    return cache.mask;
}

QRect area(const Placement& placement) {
    const Rect& r = placement.rect;
    return QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
}

void draw(QPainter& painter, const QImage& facecam, Size pictureSize, const Placement& placement, MaskCache& masks) {
    if (facecam.isNull()) return;
    const Rect& r = placement.rect;
    QRectF target(r.x, r.y, r.width, r.height);
    QRect tile = area(placement);
    if (tile.isEmpty()) return;
    double pictureWidth = pictureSize.width > 0 ? pictureSize.width : facecam.width();
    double pictureHeight = pictureSize.height > 0 ? pictureSize.height : facecam.height();
    pictureWidth = std::max(pictureWidth, 1.0);
    pictureHeight = std::max(pictureHeight, 1.0);
    double fill = std::max(r.width / pictureWidth, r.height / pictureHeight);
    QRectF drawn(r.midX() - pictureWidth * fill / 2, r.midY() - pictureHeight * fill / 2, pictureWidth * fill,
                 pictureHeight * fill);

    QImage picture(tile.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter local(&picture);
    local.translate(-tile.x(), -tile.y());
    local.setRenderHint(QPainter::SmoothPixmapTransform);
    local.setClipRect(target);
    local.drawImage(drawn, facecam, QRectF(0, 0, pictureWidth, pictureHeight));
    local.setClipping(false);
    local.setRenderHint(QPainter::Antialiasing);
    if (placement.cornerRadius > 0) {
        const QImage& mask = roundedMask(masks, target, tile, placement.cornerRadius);
        local.save();
        local.resetTransform();
        local.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        local.drawImage(0, 0, mask);
        local.restore();
    }
    double width = placement.borderWidth;
    if (width > 0.01) {
        // The ring's outer edge follows the bubble's own edge all round.
        QRectF ring = target.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPen pen(placement.borderColor, width);
        local.setPen(pen);
        local.setBrush(Qt::NoBrush);
        local.drawPath(roundedPath(ring, std::max(placement.cornerRadius - width / 2, 0.0)));
    }
    local.end();
    painter.drawImage(tile.topLeft(), picture);
}

} // namespace Editor::FacecamLayer
