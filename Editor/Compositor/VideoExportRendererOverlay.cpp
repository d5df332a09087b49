#include "Editor/Compositor/VideoExportRendererOverlay.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Editor/TimelinePlan/TimelinePlanIndex.h"
#include "Editor/TimelinePlan/TimelineZoomCanvasTransform.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace Editor::VideoExportRenderer {

namespace {

using ExportOverlayKeyframes::KeyframeTrack;

bool usable(double value) { return std::isfinite(value) && value > 0; }

// A rectangle given with the origin at the bottom-left, as the frame's top-left pixels.
QRectF onFrame(const Rect& rect, double frameHeight) {
    return {rect.x, frameHeight - rect.y - rect.height, rect.width, rect.height};
}

// What a reader counts as characters: grapheme clusters, so "é" written as e + accent is one.
int characterCount(const std::string& text) {
    QString string = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    int count = 0;
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

Point lerpPoint(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

ExportCanvasZoom lerpZoom(const ExportCanvasZoom& a, const ExportCanvasZoom& b, double t) {
    return {a.scale + (b.scale - a.scale) * t, lerpPoint(a.translation, b.translation, t)};
}

double keyFraction(double outputTime, double duration) {
    double span = std::max(duration, 0.001);
    return std::isfinite(outputTime) ? outputTime / span : 0;
}

void drawAnnotation(QPainter& painter, const ExportAnnotationLayer& layer, double opacity, double frameHeight) {
    QRectF box = onFrame(layer.frame, frameHeight);
    painter.save();
    painter.setOpacity(opacity);
    painter.setClipRect(box);
    QPainterPath plate;
    plate.addRoundedRect(box, 10, 10);
    painter.fillPath(plate, QColor::fromRgbF(0, 0, 0, 0.62f));
    QFont font = painter.font();
    if (layer.fontSize > 0) font.setPixelSize(std::max(1, int(std::lround(layer.fontSize))));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(layer.text));
    painter.restore();
}

} // namespace

ExportCanvasZoom VideoExportOverlay::zoomAt(double outputTime) const {
    if (!canvasZoom) return {};
    return canvasZoom->valueAt(keyFraction(outputTime, duration), lerpZoom);
}

void VideoExportOverlay::draw(QImage& frame, double outputTime) const {
    if (isEmpty() || frame.isNull()) return;
    double height = frame.height();
    {
        QPainter painter(&frame);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        for (const auto& layer : annotations) {
            double opacity = ExportOverlayKeyframes::annotationOpacity(outputTime, layer.start, layer.end);
            if (opacity > 0) drawAnnotation(painter, layer, opacity, height);
        }
    }
    ExportCanvasZoom zoom = zoomAt(outputTime);
    if (!(zoom.scale > 1.0001) || !std::isfinite(zoom.scale)) return;
    // The same transform with the origin at the top: y ↦ s·y + H·(1 − s) − ty.
    QTransform transform(zoom.scale, 0, 0, zoom.scale, zoom.translation.x,
                         height * (1 - zoom.scale) - zoom.translation.y);
    QImage canvas = frame.copy();
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawImage(0, 0, canvas);
}

bool needsFinalCanvasOverlayTool(const TimelineEditSnapshot& edits, const CursorTelemetryTrack* cursorTrack,
                                 const CursorOverlaySettings& cursorSettings) {
    if (!edits.zoomRegions.empty() || !edits.annotationRegions.empty() || !edits.cameraClips.empty()) return true;
    return cursorSettings.clamped().isVisible && cursorTrack && !cursorTrack->samples().empty();
}

Rect exportSourceContentRect(Size renderSize, Size cropSize, const VideoBackgroundStyling& styling) {
    double width = renderSize.width, height = renderSize.height;
    double pad = std::min(width, height) * styling.paddingRatio;
    Size area{std::max(width - 2 * pad, 2.0), std::max(height - 2 * pad, 2.0)};
    Rect areaRect{(width - area.width) / 2, (height - area.height) / 2, area.width, area.height};
    double scale = std::min(area.width / (cropSize.width > 1 ? cropSize.width : 1),
                            area.height / (cropSize.height > 1 ? cropSize.height : 1));
    Size content{cropSize.width * scale, cropSize.height * scale};
    Rect rect{areaRect.midX() - content.width / 2, areaRect.midY() - content.height / 2, content.width, content.height};
    if (!(styling.inset.amountRatio > 0)) return rect;
    VideoInsetBalance balance = styling.inset.balance;
    balance.top = 1 - balance.top; // the balance's top is measured from the top edge
    return VideoInsetGeometry::contentRect(rect, styling.inset.amountRatio, balance);
}

std::vector<ExportAnnotationLayer> annotationLayers(const TimelineEditSnapshot& edits,
                                                    const TimelineExportEditPlan& editPlan, Size outputSize) {
    std::vector<ExportAnnotationLayer> layers;
    double width = outputSize.width, height = outputSize.height;
    // Annotations times the segments that play them: found through the index, and past a total the annotations
    // after are left off the picture (they stay in the project), with a line in the log.
    const TimelinePlanIndex segments(editPlan);
    std::size_t steps = 0;
    std::size_t left = 0;
    for (const auto& region : edits.annotationRegions) {
        if (!(region.span.end > region.span.start)) continue;
        if (steps >= TimelineBounds::regionSteps || layers.size() >= TimelineBounds::planSegments) {
            ++left;
            continue;
        }
        double layerWidth = std::min(std::max(characterCount(region.text) * 18.0, 180.0), 0.72 * width);
        double layerHeight = region.fontSize + 24;
        Rect frame{width * region.x - layerWidth / 2, height * (1 - region.y) - layerHeight / 2, layerWidth,
                   layerHeight};
        for (const auto& span : segments.outputSpans(region.span, std::nullopt, steps))
            layers.push_back({region.text, region.fontSize, frame, span.start, span.end});
    }
    if (left > 0)
        qCWarning(editorLog, "%zu annotations play in too many places to draw: the picture leaves them out", left);
    return layers;
}

std::optional<KeyframeTrack<ExportCanvasZoom>> finalCanvasZoomAnimation(Size outputSize,
                                                                        const TimelineEditSnapshot& edits,
                                                                        const TimelineExportEditPlan& editPlan,
                                                                        const CursorTelemetryTrack* cursorTrack) {
    if (edits.zoomRegions.empty() || !(editPlan.outputDuration > 0)) return std::nullopt;
    double width = outputSize.width, height = outputSize.height;
    bool sized = usable(width) && usable(height);
    KeyframeTrack<ExportCanvasZoom> track;
    int count = ExportOverlayKeyframes::keyframeCount(editPlan.outputDuration);
    for (int i = 0; i < count; ++i) {
        double time = ExportOverlayKeyframes::keyframeTime(i, count, editPlan.outputDuration);
        auto effect = TimelineZoomCanvasTransform::activeEffect(edits, editPlan, time, cursorTrack);
        ExportCanvasZoom zoom;
        if (effect && std::max(effect->scale, 1.0) > 1 && sized) {
            double scale = std::max(effect->scale, 1.0);
            Point focus{width * effect->focus.x, height * (1 - effect->focus.y)};
            zoom = {scale, {focus.x * (1 - scale), focus.y * (1 - scale)}};
        }
        track.keyTimes.push_back(double(i) / (count - 1));
        track.values.push_back(zoom);
    }
    return track;
}

} // namespace Editor::VideoExportRenderer
