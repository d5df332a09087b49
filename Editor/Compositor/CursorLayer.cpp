#include "Editor/Compositor/CursorLayer.h"

#include "Editor/Compositor/CursorOverlayGeometry.h"
#include "Editor/Compositor/CursorStyleRenderer.h"

#include <QPainter>

#include <cmath>

namespace Editor {
namespace {

// How long a click's rings spread, in milliseconds of the source, and how far (in glyph sizes).
constexpr double subtleRingMs = 350;
constexpr double rippleMs = 600;

using ClickRing = CursorLayer::ClickRing;

double ringWidth(double glyphSize) { return std::max(1.5, 0.08 * glyphSize); }

void drawRing(QPainter& painter, const ClickRing& ring, double glyphSize) {
    if (ring.opacity <= 0 || ring.radius <= 0) return;
    double width = ringWidth(glyphSize);
    // A dark rim under the light ring keeps it visible on light and dark pictures alike.
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, float(0.3 * ring.opacity)), width + 1.5));
    painter.drawEllipse(ring.centre, ring.radius, ring.radius);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(0.85 * ring.opacity)), width));
    painter.drawEllipse(ring.centre, ring.radius, ring.radius);
}

void addClickRings(std::vector<ClickRing>& rings, CursorClickEffect effect, double ageMs, QPointF centre,
                   double glyphSize) {
    if (effect == CursorClickEffect::subtleRing) {
        double progress = ageMs / subtleRingMs;
        rings.push_back({centre, glyphSize * (0.35 + 0.55 * progress), 1 - progress});
        return;
    }
    for (double delay : {0.0, 0.3}) {
        double progress = (ageMs / rippleMs - delay) / (1 - 0.3);
        if (progress < 0 || progress >= 1) continue;
        rings.push_back({centre, glyphSize * (0.3 + 1.3 * progress), 1 - progress});
    }
}

// The rings of the clicks that are still spreading at `placement`'s time.
std::vector<ClickRing> clickRings(const VideoBackgroundCompositionInstruction::Fields& fields,
                                  const CursorLayer::Placement& placement, const Rect& content, QSize frameSize) {
    std::vector<ClickRing> rings;
    CursorClickEffect effect = fields.cursorSettings.clickEffect;
    if (effect == CursorClickEffect::none) return rings;
    const CursorTelemetryTrack& track = *fields.cursorTrack;
    double nowMs = placement.sourceTime * 1000;
    double spanMs = effect == CursorClickEffect::ripple ? rippleMs : subtleRingMs;
    Size frame{double(frameSize.width()), double(frameSize.height())};
    for (const auto& click : track.clicks()) {
        double age = nowMs - double(click.timestamp);
        if (!(age >= 0 && age < spanMs)) continue;
        Point at = CursorOverlayGeometry::framePosition({double(click.x), double(click.y)},
                                                        {double(track.width()), double(track.height())},
                                                        fields.normalizedSize, fields.cropRect, content, frame);
        addClickRings(rings, effect, age, QPointF(at.x, at.y), placement.glyphSize);
    }
    return rings;
}

} // namespace

int64_t CursorLayer::sizeKey(double size) { return std::llround(size * 10); }

const CursorLayer::Glyph* CursorLayer::glyph(double size, const std::string& styleID) {
    std::string id = CursorStyleRegistry::definition(styleID) ? styleID : "system.white";
    auto key = std::make_pair(id, sizeKey(size));
    if (auto found = cache_.find(key); found != cache_.end()) return &found->second;
    auto rendered = CursorStyleRenderer::renderedGlyph(id, size);
    if (!rendered) return nullptr;
    return &cache_.emplace(key, Glyph{rendered->image, rendered->hotspot}).first->second;
}

std::optional<CursorLayer::Placement> CursorLayer::place(const VideoBackgroundCompositionInstruction::Fields& fields,
                                                         double seconds, const Rect& content, QSize frameSize) {
    CursorOverlaySettings settings = fields.cursorSettings.clamped();
    if (!settings.isVisible || !fields.cursorTrack || fields.cursorTrack->samples().empty()) return std::nullopt;
    const CursorTelemetryTrack& track = *fields.cursorTrack;
    double sourceTime = fields.editPlan.sourceTime(seconds).value_or(seconds);
    auto point = track.point(sourceTime, settings.loops, settings.smoothing);
    if (!point) return std::nullopt;
    double scale = CursorOverlayGeometry::displayScale(content, fields.cropRect);
    // A crop of a few pixels magnifies them hugely; a pointer larger than the frame would only cost memory.
    double size = std::min(CursorOverlayGeometry::glyphSize(scale, settings.size),
                           double(std::max(frameSize.width(), frameSize.height())));
    const Glyph* image = glyph(size, settings.styleID);
    if (!image) return std::nullopt;
    Size frame{double(frameSize.width()), double(frameSize.height())};
    Point position = CursorOverlayGeometry::framePosition(*point, {double(track.width()), double(track.height())},
                                                          fields.normalizedSize, fields.cropRect, content, frame);
    QPointF topLeft(position.x - image->hotspot.x(), position.y - image->hotspot.y());
    Placement placement{image, topLeft, position, size, sourceTime, {}};
    placement.rings = clickRings(fields, placement, content, frameSize);
    return placement;
}

void CursorLayer::draw(QPainter& painter, const VideoBackgroundCompositionInstruction::Fields& fields, double seconds,
                       const Rect& content, QSize frameSize) {
    if (auto placement = place(fields, seconds, content, frameSize)) draw(painter, *placement);
}

void CursorLayer::draw(QPainter& painter, const Placement& placement) {
    if (!placement.rings.empty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        for (const auto& ring : placement.rings) drawRing(painter, ring, placement.glyphSize);
        painter.restore();
    }
    painter.drawImage(placement.topLeft, placement.glyph->image);
}

QRect CursorLayer::area(const Placement& placement) {
    QRectF covered(placement.topLeft, placement.glyph->image.deviceIndependentSize());
    // Half the dark rim's pen outside the radius, and a pixel for the antialiasing.
    double reach = (ringWidth(placement.glyphSize) + 1.5) / 2 + 1;
    for (const auto& ring : placement.rings) {
        double extent = ring.radius + reach;
        covered |= QRectF(ring.centre - QPointF(extent, extent), QSizeF(2 * extent, 2 * extent));
    }
    return covered.toAlignedRect().adjusted(-1, -1, 1, 1);
}

} // namespace Editor
