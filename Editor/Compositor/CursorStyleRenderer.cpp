#include "Editor/Compositor/CursorStyleRenderer.h"

#include "Editor/Compositor/CompositorColor.h"
#include "Editor/Compositor/GaussianBlur.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <variant>

namespace Editor::CursorStyleRenderer {
namespace {

struct Palette {
    SerializableColor fill, stroke, shadow;
};

double strokeOf(double factor, double s) { return std::max(factor * s, 1.0); }

CursorGlyphDrawing arrowDrawing(double s) {
    static const QPointF outline[] = {{0, 0},       {0, 1.18},    {0.24, 0.88}, {0.45, 1.30},
                                      {0.64, 1.23}, {0.43, 0.82}, {0.78, 0.76}};
    QPolygonF polygon;
    for (QPointF point : outline) polygon << point * s;
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return {path, {0.86 * s, 1.36 * s}, {0, 0}, strokeOf(0.058, s), true};
}

CursorGlyphDrawing handDrawing(double s) {
    auto p = [s](double x, double y) { return QPointF(x * s, y * s); };
    QPainterPath path;
    path.moveTo(p(0.47, 0.02));
    path.cubicTo(p(0.56, 0.02), p(0.62, 0.07), p(0.62, 0.15));
    path.lineTo(p(0.62, 0.54));
    path.cubicTo(p(0.66, 0.49), p(0.72, 0.47), p(0.76, 0.49));
    path.cubicTo(p(0.85, 0.52), p(0.91, 0.59), p(0.91, 0.67));
    path.lineTo(p(0.85, 1.0));
    path.cubicTo(p(0.81, 1.15), p(0.73, 1.24), p(0.60, 1.24));
    path.lineTo(p(0.39, 1.24));
    path.cubicTo(p(0.29, 1.24), p(0.22, 1.18), p(0.18, 1.09));
    path.lineTo(p(0.04, 0.82));
    path.cubicTo(p(-0.01, 0.72), p(0.07, 0.62), p(0.17, 0.66));
    path.lineTo(p(0.35, 0.81));
    path.lineTo(p(0.35, 0.15));
    path.cubicTo(p(0.35, 0.07), p(0.40, 0.02), p(0.47, 0.02));
    path.closeSubpath();
    return {path, {1 * s, 1.3 * s}, p(0.54, 0.02), strokeOf(0.052, s), true};
}

CursorGlyphDrawing iBeamDrawing(double s) {
    QPainterPath path;
    for (QRectF bar : {QRectF(0.19, 0, 0.62, 0.12), QRectF(0.45, 0.06, 0.10, 1.08), QRectF(0.19, 1.08, 0.62, 0.12)})
        path.addRect(QRectF(bar.x() * s, bar.y() * s, bar.width() * s, bar.height() * s));
    return {path, {1 * s, 1.2 * s}, {0.5 * s, 0.6 * s}, strokeOf(0.04, s), true};
}

// A circle of `diameter` × s centred in a 0.9 × 0.9 canvas.
CursorGlyphDrawing roundDrawing(double s, double diameter, double stroke, bool fills) {
    double inset = (0.9 * s - diameter * s) / 2;
    QPainterPath path;
    path.addEllipse(QRectF(inset, inset, diameter * s, diameter * s));
    return {path, {0.9 * s, 0.9 * s}, {0.45 * s, 0.45 * s}, stroke, fills};
}

Palette paletteOf(const CursorRenderKind& kind) {
    return std::visit(
        [](const auto& k) -> Palette {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CursorRenderKind::Ring>)
                return {{1, 1, 1, 0}, k.stroke, k.shadow};
            else if constexpr (std::is_same_v<K, CursorRenderKind::RasterAsset>)
                return {};
            else
                return {k.fill, k.stroke, k.shadow};
        },
        kind.kind);
}

void drawShape(QPainter& painter, const CursorGlyphDrawing& drawing, QColor fill, QColor stroke) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (drawing.fillsShape) painter.fillPath(drawing.path, fill);
    QPen pen(stroke, drawing.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(drawing.path, pen);
}

std::optional<CursorRenderedGlyph> rasterGlyph(const std::string& name, const CursorHotspotRule& rule, double size) {
    QImage asset(QString(":/cursors/%1.png").arg(QString::fromStdString(name)));
    if (asset.isNull() || asset.width() <= 0 || asset.height() <= 0) return std::nullopt;
    double k = size / std::max(asset.width(), asset.height());
    QSizeF canvas(asset.width() * k, asset.height() * k);
    QSize pixels(std::max(1, int(std::ceil(canvas.width()))), std::max(1, int(std::ceil(canvas.height()))));
    QImage image = asset.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return CursorRenderedGlyph{image, canvas, rule.point(canvas)};
}

} // namespace

CursorGlyphDrawing drawing(const CursorRenderKind* kind, double size) {
    double s = std::max(size, 1.0);
    if (!kind) return arrowDrawing(s);
    return std::visit(
        [s](const auto& k) -> CursorGlyphDrawing {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CursorRenderKind::Hand>)
                return handDrawing(s);
            else if constexpr (std::is_same_v<K, CursorRenderKind::IBeam>)
                return iBeamDrawing(s);
            else if constexpr (std::is_same_v<K, CursorRenderKind::Dot>)
                return roundDrawing(s, 0.58, k.fillsShape ? strokeOf(0.055, s) : strokeOf(0.1, s), k.fillsShape);
            else if constexpr (std::is_same_v<K, CursorRenderKind::Ring>)
                return roundDrawing(s, 0.82, strokeOf(0.1, s), false);
            else if constexpr (std::is_same_v<K, CursorRenderKind::Spotlight>) {
                QPainterPath path;
                path.addEllipse(QRectF(0, 0, 0.9 * s, 0.9 * s));
                return {path, {0.9 * s, 0.9 * s}, {0.45 * s, 0.45 * s}, strokeOf(0.055, s), true};
            } else
                return arrowDrawing(s);
        },
        kind->kind);
}

std::optional<CursorRenderedGlyph> renderedGlyph(const std::string& styleID, double size) {
    auto definition = CursorStyleRegistry::definition(styleID);
    if (!definition) definition = CursorStyleRegistry::definition("system.white");
    if (!definition) return std::nullopt;
    double px = std::max(size * definition->defaultScale, 1.0);
    if (auto* raster = std::get_if<CursorRenderKind::RasterAsset>(&definition->renderKind.kind))
        return rasterGlyph(raster->name, raster->hotspot, px);

    CursorGlyphDrawing shape = drawing(&definition->renderKind, px);
    Palette palette = paletteOf(definition->renderKind);
    double margin = std::max(0.22 * px, 3.0);
    QSizeF canvas(std::max(1.0, std::ceil(2 * margin + shape.canvasSize.width())),
                  std::max(1.0, std::ceil(2 * margin + shape.canvasSize.height())));
    QImage image(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // The soft shadow: the shape in the shadow colour, blurred and lifted slightly towards the top edge. The blur
    // length counts like a drop shadow's, about twice the deviation of the Gaussian.
    QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.translate(margin, margin - 0.045 * px);
        QColor shade = toQColor(palette.shadow);
        drawShape(painter, shape, shade, shade);
    }
    GaussianBlur::blur(shadow, std::max(0.1 * px, 1.0) / 2);

    QPainter painter(&image);
    painter.drawImage(0, 0, shadow);
    painter.translate(margin, margin);
    drawShape(painter, shape, toQColor(palette.fill), toQColor(palette.stroke));
    painter.end();
    return CursorRenderedGlyph{image, canvas, shape.hotspot + QPointF(margin, margin)};
}

} // namespace Editor::CursorStyleRenderer
