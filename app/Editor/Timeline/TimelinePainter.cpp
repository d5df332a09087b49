#include "app/Editor/Timeline/TimelinePainter.h"

#include "app/Common/PopoverStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace App {
namespace {

using TimelineMeasures = TimelineLayout;

constexpr double minimumTickSpacing = 70;
constexpr double waveBarWidth = 2;
constexpr double waveBarGap = 1;

double rulerTickStep(double secondsPerPoint) {
    for (double step : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0, 3600.0})
        if (step / std::max(secondsPerPoint, 1e-9) >= minimumTickSpacing) return step;
    return 3600;
}

// Bars of `levels` over the source span of a clip drawn in `box`.
void paintWaveform(QPainter& painter, const QRectF& box, const Editor::SourceSoundLevels& levels, double sourceStart,
                   double sourceSeconds, const Editor::SourceSoundLevels::Gains& gains, const QColor& colour) {
    if (levels.isEmpty() || box.width() < waveBarWidth) return;
    int bars = int(box.width() / (waveBarWidth + waveBarGap));
    double perBar = sourceSeconds / std::max(bars, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (int i = 0; i < bars; ++i) {
        double from = sourceStart + i * perBar;
        double height = std::max(1.0, levels.height(from, from + perBar, gains) * box.height());
        painter.drawRect(
            QRectF(box.left() + i * (waveBarWidth + waveBarGap), box.center().y() - height / 2, waveBarWidth, height));
    }
}

} // namespace

void TimelinePainter::paint(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), layout_.size.toSize()), palette_.bg);
    paintRuler(painter);
    paintLanes(painter);
    painter.save();
    painter.setClipRect(QRectF(TimelineMeasures::laneLeft, TimelineMeasures::rulerTop, layout_.scale().laneWidth,
                               layout_.size.height() - TimelineMeasures::rulerTop));
    paintClips(painter);
    paintZooms(painter);
    if (auto row = layout_.voiceRow()) paintAudioRow(painter, state_.voice, *row, false);
    if (auto row = layout_.musicRow()) paintAudioRow(painter, state_.music, *row, true);
    paintPlayhead(painter);
    painter.restore();
    if (state_.zoom > 1) paintScrollBar(painter);
}

void TimelinePainter::paintRuler(QPainter& painter) const {
    TimelineScale lane = layout_.scale();
    double step = rulerTickStep(lane.secondsPerPoint());
    painter.setFont(EditorType::ruler());
    painter.setPen(palette_.text3);
    double first = std::ceil(lane.start / step) * step;
    for (double time = first; time <= lane.start + lane.span + 1e-9; time += step) {
        double x = lane.x(time);
        painter.drawLine(QLineF(x, TimelineMeasures::rulerTop + TimelineMeasures::rulerHeight - 5, x,
                                TimelineMeasures::rulerTop + TimelineMeasures::rulerHeight));
        QString label = step < 1 ? editorPreciseTimeLabel(time) : editorTimeLabel(time);
        // A label that would run past the lane's end is left out; its tick stays.
        if (x + QFontMetricsF(painter.font()).horizontalAdvance(label) + 3 >
            TimelineMeasures::laneLeft + lane.laneWidth)
            continue;
        painter.drawText(QRectF(x + 3, TimelineMeasures::rulerTop, 80, TimelineMeasures::rulerHeight - 4),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

void TimelinePainter::paintLanes(QPainter& painter) const {
    auto tag = [&](const QString& text, const QRectF& row) {
        painter.setFont(EditorType::laneTag());
        painter.setPen(palette_.text3);
        painter.drawText(QRectF(12, row.top(), TimelineMeasures::laneLeft - 20, row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        PopoverStyle::roundedRect(painter, row, TimelineMeasures::itemRadius, ed_.trackLane);
        if (drop_.dragging()) {
            using Row = EditorTimelineActions::DropRow;
            const auto dropRow = drop_.row();
            bool target = (text == "VIDEO" && dropRow.value_or(Row::video) == Row::video) ||
                          (text == "VOICE" && dropRow == Row::voice) || (text == "MUSIC" && dropRow == Row::music);
            if (target)
                PopoverStyle::roundedRect(painter, row, TimelineMeasures::itemRadius, ed_.spanFill, ed_.zoomBorder,
                                          1.5);
        }
    };
    tag("VIDEO", layout_.videoRow());
    tag("ZOOM", layout_.zoomRow());
    if (auto row = layout_.voiceRow()) tag("VOICE", *row);
    if (auto row = layout_.musicRow()) tag("MUSIC", *row);
}

void TimelinePainter::paintClips(QPainter& painter) const {
    auto carried = pointer_.preview<TimelineGesture::ClipMove>();
    // The carried clip is drawn last, over the clips it passes.
    for (const auto& clip : state_.clips)
        if (!carried || carried->index != clip.clip.index) paintClip(painter, clip);
    for (const auto& clip : state_.clips)
        if (carried && carried->index == clip.clip.index) paintClip(painter, clip);
    if (carried && carried->toIndex != carried->index) paintLanding(painter, *carried);
    if (state_.addingClipName) {
        double end = state_.clips.empty() ? 0 : state_.clips.back().clip.end;
        paintAdding(painter, *state_.addingClipName, end, layout_.videoRow(), ed_.clipBorder);
    }
}

void TimelinePainter::paintClip(QPainter& painter, const EditorTimelineState::Clip& clip) const {
    TimelineScale lane = layout_.scale();
    auto trim = pointer_.preview<TimelineGesture::TrimPreview>();
    auto carried = pointer_.preview<TimelineGesture::ClipMove>();
    QRectF box = layout_.clipRect(clip).adjusted(1, 0, -1, 0);
    if (carried && carried->index == clip.clip.index) {
        // Where it was stays as a ghost; the clip itself rides with the pointer.
        PopoverStyle::roundedRect(painter, box, TimelineMeasures::itemRadius, ed_.ghost);
        box.translate(carried->offset / std::max(lane.secondsPerPoint(), 1e-9), -4);
    }
    paintClipBody(painter, clip, box);
    if (trim && trim->index == clip.clip.index) {
        // An edge pulled outwards reaches past the clip: show the span it will take.
        double edge = lane.x(trim->time);
        if (trim->leadingEdge ? edge < box.left() : edge > box.right())
            painter.fillRect(trim->leadingEdge ? QRectF(QPointF(edge, box.top()), QPointF(box.left(), box.bottom()))
                                               : QRectF(QPointF(box.right(), box.top()), QPointF(edge, box.bottom())),
                             ed_.spanFill);
        painter.fillRect(QRectF(edge - 2, box.top(), 4, box.height()), ed_.trimGrip);
    }
    paintClipOutline(painter, clip, box);
}

// The clip's fill and thumbnails, and the part a trim in progress cuts away, inside its rounded shape.
void TimelinePainter::paintClipBody(QPainter& painter, const EditorTimelineState::Clip& clip, const QRectF& box) const {
    auto trim = pointer_.preview<TimelineGesture::TrimPreview>();
    QPainterPath shape;
    shape.addRoundedRect(box, TimelineMeasures::itemRadius, TimelineMeasures::itemRadius);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(box, clip.muted ? ed_.mutedFill : ed_.clipFill);
    if (clip.thumbnail && !clip.thumbnail->isNull()) {
        // Frames side by side across the clip, each the row's height.
        double side = box.height();
        double tileWidth = side * clip.thumbnail->width() / std::max(1, clip.thumbnail->height());
        for (double x = box.left(); x < box.right(); x += tileWidth)
            painter.drawImage(QRectF(x, box.top(), tileWidth, side), *clip.thumbnail);
        if (clip.muted) painter.fillRect(box, ed_.trimmedOut);
    }
    if (trim && trim->index == clip.clip.index) {
        double edge = layout_.scale().x(trim->time);
        QRectF cut = trim->leadingEdge ? QRectF(QPointF(box.left(), box.top()), QPointF(edge, box.bottom()))
                                       : QRectF(QPointF(edge, box.top()), QPointF(box.right(), box.bottom()));
        painter.fillRect(cut, ed_.trimmedOut);
    }
    painter.restore();
}

// The clip's border, its grips while selected or hovered, and its badge, which rides with a carried clip.
void TimelinePainter::paintClipOutline(QPainter& painter, const EditorTimelineState::Clip& clip,
                                       const QRectF& box) const {
    using Kind = TimelineHitTest::Hover::Kind;
    const auto& hover = pointer_.hover();
    bool hovered =
        hover && hover->index == clip.clip.index && (hover->kind == Kind::clip || hover->kind == Kind::clipEdge);
    PopoverStyle::roundedRect(painter, box, TimelineMeasures::itemRadius, Qt::transparent,
                              clip.selected ? ed_.zoomBorder
                              : clip.muted  ? ed_.mutedBorder
                                            : ed_.clipBorder,
                              clip.selected ? 2 : 1);
    if (clip.selected || hovered) {
        painter.fillRect(QRectF(box.left() + 2, box.top() + box.height() / 2 - 10, 3, 20), ed_.trimGrip);
        painter.fillRect(QRectF(box.right() - 5, box.top() + box.height() / 2 - 10, 3, 20), ed_.trimGrip);
    }
    if (auto badge = layout_.badgeRect(clip)) {
        badge->moveLeft(box.left() + 6);
        badge->moveTop(box.top() + 5);
        painter.setFont(EditorType::laneTag());
        const QString text = TimelineLayout::badgeText(clip);
        PopoverStyle::roundedRect(painter, *badge, 4, palette_.popBg, palette_.border, 1);
        painter.setPen(palette_.text);
        painter.drawText(*badge, Qt::AlignCenter, text);
    }
}

// Where the carried clip will land: the edge between the clips it will sit between.
void TimelinePainter::paintLanding(QPainter& painter, const TimelineGesture::ClipMove& carried) const {
    std::vector<const EditorTimelineState::Clip*> others;
    for (const auto& clip : state_.clips)
        if (clip.clip.index != state_.clips.at(std::size_t(carried.index)).clip.index) others.push_back(&clip);
    double time = carried.toIndex < int(others.size()) ? others[std::size_t(carried.toIndex)]->clip.start
                                                       : (others.empty() ? 0 : others.back()->clip.end);
    painter.fillRect(
        QRectF(layout_.scale().x(time) - 1.5, TimelineMeasures::videoTop - 3, 3, TimelineMeasures::videoHeight + 6),
        ed_.playheadHead);
}

void TimelinePainter::paintAdding(QPainter& painter, const std::string& name, double end, const QRectF& row,
                                  const QColor& border) const {
    QRectF box(layout_.scale().x(end) + 2, row.top(), 140, row.height());
    PopoverStyle::roundedRect(painter, box, TimelineMeasures::itemRadius, ed_.spanFill, border, 1);
    painter.setFont(EditorType::meta());
    painter.setPen(palette_.text2);
    painter.drawText(
        box.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(painter.font())
            .elidedText("Adding " + QString::fromStdString(name) + "…", Qt::ElideMiddle, box.width() - 16));
}

void TimelinePainter::paintZooms(QPainter& painter) const {
    TimelineScale lane = layout_.scale();
    auto drag = pointer_.preview<TimelineGesture::ZoomDrag>();
    const double top = TimelineMeasures::zoomTop, height = TimelineMeasures::zoomHeight;
    painter.setFont(EditorType::laneTag());
    for (const auto& zoom : state_.zooms) {
        double start = zoom.pill.start, end = zoom.pill.end;
        if (drag && drag->id == zoom.pill.id) {
            PopoverStyle::roundedRect(painter, QRectF(QPointF(lane.x(start), top), QPointF(lane.x(end), top + height)),
                                      height / 2, ed_.ghost);
            start = drag->start;
            end = drag->end;
        }
        QRectF box(QPointF(lane.x(start), top + 2), QPointF(lane.x(end), top + height - 2));
        PopoverStyle::roundedRect(painter, box, box.height() / 2, ed_.zoomFill, ed_.zoomBorder, zoom.selected ? 2 : 1);
        painter.setPen(ed_.zoomBorder);
        if (box.width() > 40)
            painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             zoom.pill.isAuto ? "AUTO" : "ZOOM");
    }
}

void TimelinePainter::paintAudioRow(QPainter& painter, const std::vector<EditorTimelineState::Audio>& clips, QRectF row,
                                    bool isMusic) const {
    for (const auto& audio : clips) paintAudioClip(painter, audio, row, isMusic);
    bool addingHere = state_.addingAudioName && (state_.addingAudioRow == EditorAudioRow::music) == isMusic;
    if (addingHere) {
        double end = 0;
        for (const auto& audio : clips) end = std::max(end, audio.clip.end);
        paintAdding(painter, *state_.addingAudioName, end, row, isMusic ? ed_.musicBorder : ed_.audioBorder);
    }
    if (!isMusic && state_.liveTake) paintLiveTake(painter, row);
}

void TimelinePainter::paintAudioClip(QPainter& painter, const EditorTimelineState::Audio& audio, QRectF row,
                                     bool isMusic) const {
    TimelineScale lane = layout_.scale();
    auto trim = pointer_.preview<TimelineGesture::AudioTrim>();
    auto moved = pointer_.preview<TimelineGesture::AudioMove>();
    double start = audio.clip.start, end = audio.clip.end;
    if (trim && trim->id == audio.clip.id) (trim->leadingEdge ? start : end) = trim->time;
    if (moved && moved->id == audio.clip.id) {
        PopoverStyle::roundedRect(painter,
                                  QRectF(QPointF(lane.x(start), row.top()), QPointF(lane.x(end), row.bottom())),
                                  TimelineMeasures::itemRadius, ed_.ghost);
        end += moved->start - start;
        start = moved->start;
    }
    QRectF box(QPointF(lane.x(start) + 1, row.top()), QPointF(lane.x(end) - 1, row.bottom()));
    QColor fill = audio.muted ? ed_.mutedFill : isMusic ? ed_.musicFill : ed_.audioFill;
    QColor border = audio.selected ? ed_.zoomBorder
                    : audio.muted  ? ed_.mutedBorder
                    : isMusic      ? ed_.musicBorder
                                   : ed_.audioBorder;
    PopoverStyle::roundedRect(painter, box, TimelineMeasures::itemRadius, fill, border, audio.selected ? 2 : 1);
    auto levels = state_.levels.find(audio.clip.sourceID);
    if (levels != state_.levels.end()) {
        double speed = std::max(audio.clip.speed, 0.05);
        double sourceStart = audio.clip.sourceStart + (start - audio.clip.start) * speed;
        Editor::SourceSoundLevels::Gains gains(1, 1, audio.clip.voiceCleanup);
        QRectF wave = box.adjusted(6, 18, -6, -6);
        painter.save();
        painter.setClipRect(wave);
        paintWaveform(painter, wave, levels->second, sourceStart, (end - start) * speed, gains,
                      audio.muted ? ed_.mutedBars
                      : isMusic   ? ed_.musicWave
                                  : ed_.audioWave);
        painter.restore();
    }
    painter.setFont(EditorType::meta());
    painter.setPen(audio.muted ? palette_.text3 : palette_.text2);
    painter.drawText(box.adjusted(8, 3, -8, 0), Qt::AlignTop | Qt::AlignLeft,
                     QString::fromStdString(audio.clip.name) + (audio.loading ? "  …" : ""));
    if (trim && trim->id == audio.clip.id)
        painter.fillRect(QRectF(lane.x(trim->time) - 2, row.top(), 4, row.height()), ed_.trimGrip);
}

// The take being recorded grows on the voice row as its levels arrive.
void TimelinePainter::paintLiveTake(QPainter& painter, QRectF row) const {
    TimelineScale lane = layout_.scale();
    const auto& take = *state_.liveTake;
    QRectF box(QPointF(lane.x(take.start), row.top()), QPointF(lane.x(take.start + take.duration), row.bottom()));
    PopoverStyle::roundedRect(painter, box, TimelineMeasures::itemRadius, ed_.audioFill, ed_.playheadHead, 1.5);
    if (take.levels.empty() || box.width() <= waveBarWidth) return;
    int bars = int(box.width() / (waveBarWidth + waveBarGap));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ed_.audioWave);
    // Each bar stands for its own stretch of the take's time.
    double perBar = take.duration / std::max(bars, 1);
    for (int i = 0; i < bars; ++i) {
        double level = take.peak(take.start + i * perBar, take.start + (i + 1) * perBar);
        double height = std::max(1.0, level * (box.height() - 12));
        painter.drawRect(
            QRectF(box.left() + i * (waveBarWidth + waveBarGap), box.center().y() - height / 2, waveBarWidth, height));
    }
}

void TimelinePainter::paintPlayhead(QPainter& painter) const {
    TimelineScale lane = layout_.scale();
    const double height = layout_.size.height();
    double x = lane.x(state_.currentTime);
    if (pointer_.hover() && !pointer_.pressed() && !pointer_.scrubbing()) {
        // Where a click would put the playhead.
        double hoverX = lane.x(pointer_.hover()->time);
        painter.fillRect(QRectF(hoverX - 0.5, TimelineMeasures::rulerTop, 1, height - TimelineMeasures::rulerTop),
                         ed_.ghost);
    }
    painter.fillRect(QRectF(x - 1, TimelineMeasures::rulerTop + 4, 2, height - TimelineMeasures::rulerTop - 4),
                     ed_.playhead);
    QPainterPath head;
    head.addRoundedRect(QRectF(x - 6, TimelineMeasures::rulerTop, 12, 12), 3, 3);
    painter.fillPath(head, ed_.playheadHead);
}

void TimelinePainter::paintScrollBar(QPainter& painter) const {
    PopoverStyle::roundedRect(painter, layout_.scrollTrack(), TimelineMeasures::scrollBarHeight / 2, ed_.trackLane);
    PopoverStyle::roundedRect(painter, layout_.scrollThumb(), TimelineMeasures::scrollBarHeight / 2,
                              pointer_.scrollDragStart() ? palette_.text2 : palette_.text3);
}

} // namespace App
