#include "app/Editor/Timeline/TimelineLayout.h"

#include "Editor/Coordinator/EditorClips.h"
#include "app/Editor/Common/EditorTheme.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace App {

TimelineScale TimelineLayout::scale() const {
    return {laneLeft, std::max(0.0, size.width() - laneLeft - laneRightMargin), laneStart, state.span};
}

QRectF TimelineLayout::videoRow() const { return {laneLeft, videoTop, scale().laneWidth, videoHeight}; }
QRectF TimelineLayout::zoomRow() const { return {laneLeft, zoomTop, scale().laneWidth, zoomHeight}; }

std::optional<QRectF> TimelineLayout::voiceRow() const {
    if (!state.showsVoiceRow) return std::nullopt;
    return QRectF(laneLeft, zoomTop + zoomHeight + rowGap, scale().laneWidth, voiceHeight);
}

std::optional<QRectF> TimelineLayout::musicRow() const {
    if (!state.showsMusicRow) return std::nullopt;
    double top = zoomTop + zoomHeight + rowGap + (state.showsVoiceRow ? voiceHeight + rowGap : 0);
    return QRectF(laneLeft, top, scale().laneWidth, musicHeight);
}

QRectF TimelineLayout::scrollTrack() const {
    return {laneLeft, size.height() - scrollBarBottom - scrollBarHeight, scale().laneWidth, scrollBarHeight};
}

QRectF TimelineLayout::scrollThumb() const {
    QRectF track = scrollTrack();
    double base = std::max(state.baseLength, 1e-9);
    return {track.left() + thumbStart / base * track.width(), track.top(),
            std::min(1.0, state.span / base) * track.width(), track.height()};
}

QRectF TimelineLayout::clipRect(const EditorTimelineState::Clip& clip) const {
    TimelineScale lane = scale();
    return QRectF(QPointF(lane.x(clip.clip.start), videoTop), QPointF(lane.x(clip.clip.end), videoTop + videoHeight));
}

std::optional<QRectF> TimelineLayout::badgeRect(const EditorTimelineState::Clip& clip) const {
    const QString text = badgeText(clip);
    if (text.isEmpty()) return std::nullopt;
    const QRectF box = clipRect(clip).adjusted(1, 0, -1, 0);
    return QRectF(box.left() + 6, box.top() + 5, QFontMetricsF(EditorType::laneTag()).horizontalAdvance(text) + 10, 16);
}

QString TimelineLayout::badgeText(const EditorTimelineState::Clip& clip) {
    QStringList badges;
    if (std::abs(clip.clip.speed - 1) > 1e-9) badges << speedLabel(clip.clip.speed);
    if (clip.muted)
        badges << "Muted";
    else if (clip.mute.kind == EditorClipMute::Kind::partly)
        badges << QString::fromStdString(clip.mute.label);
    if (clip.loading) badges << QStringLiteral("Reading sound\u2026");
    return badges.join(" \u00B7 ");
}

QString TimelineLayout::speedLabel(double speed) {
    return QString::fromStdString(Editor::EditorClips::clipSpeedLabel(speed));
}

} // namespace App
