#include "app/Editor/Timeline/TimelinePainter.h"

#include "app/Common/PopoverStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace App {
namespace {

using TimelineMeasures = TimelineLayout;

constexpr double minimumTickSpacing = 70;
constexpr double waveBarWidth = 2;
constexpr double waveBarGap = 1;
constexpr double waveBarPitch = waveBarWidth + waveBarGap;
// How far past the lane's edges a cut-off item is still drawn: its rounded corners and border, at least this far
// from its cut, then fall outside the lane's clip.
constexpr double offLaneMargin = 16;

double rulerTickStep(double secondsPerPoint) {
    const double perPoint = std::max(secondsPerPoint, 1e-9);
    for (double step : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0, 3600.0})
        if (step / perPoint >= minimumTickSpacing) return step;
    // Longer than any take: tens of hours, still a tick's spacing apart, so the ruler never draws more ticks than
    // fit the lane.
    double step = 3600;
    while (step / perPoint < minimumTickSpacing && std::isfinite(step)) step *= 10;
    return step;
}

// The stretch of the lane that shows, widened by `offLaneMargin`. The rows cut everything they draw to it first: a
// document can place an item billions of points away, and a paint must cost what the view shows, never what an
// item spans.
struct ShownLane {
    double left = 0;
    double right = 0;

    bool reaches(const QRectF& box) const {
        return std::max(box.left(), box.right()) >= left && std::min(box.left(), box.right()) <= right;
    }
    QRectF cut(const QRectF& box) const {
        return {QPointF(std::clamp(box.left(), left, right), box.top()),
                QPointF(std::clamp(box.right(), left, right), box.bottom())};
    }
    // Of `count` items `pitch` apart from `origin`, the index of the first that reaches the lane, and how many from
    // there do: never more than fit the lane, however far away or many the items are.
    std::pair<double, int> indices(double origin, double pitch, double count) const {
        if (!(count > 0) || !(pitch > 0)) return {0, 0};
        double first = std::floor((left - origin) / pitch);
        double end = std::ceil((right - origin) / pitch) + 1;
        if (std::isnan(first) || std::isnan(end)) return {0, 0};
        first = std::clamp(first, 0.0, count);
        end = std::clamp(end, first, count);
        return {first, int(std::min(end - first, (right - left) / pitch + 2))};
    }
};

// Bars of `levels` over the source span of a clip drawn in `box`; only those on the lane are drawn.
void paintWaveform(QPainter& painter, const QRectF& box, const ShownLane& shown,
                   const Editor::SourceSoundLevels& levels, double sourceStart, double sourceSeconds,
                   const Editor::SourceSoundLevels::Gains& gains, const QColor& colour) {
    if (levels.isEmpty() || box.width() < waveBarWidth) return;
    double bars = std::floor(box.width() / waveBarPitch);
    double perBar = sourceSeconds / std::max(bars, 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    auto [first, shownBars] = shown.indices(box.left(), waveBarPitch, bars);
    for (int bar = 0; bar < shownBars; ++bar) {
        double i = first + bar;
        double from = sourceStart + i * perBar;
        double height = std::max(1.0, levels.height(from, from + perBar, gains) * box.height());
        painter.drawRect(QRectF(box.left() + i * waveBarPitch, box.center().y() - height / 2, waveBarWidth, height));
    }
}

// Of the lane, what a paint renews: the whole lane, or the part of it `exposed` reaches.
ShownLane shownLane(const TimelineLayout& layout, const std::optional<QRectF>& exposed) {
    ShownLane shown{TimelineMeasures::laneLeft - offLaneMargin,
                    TimelineMeasures::laneLeft + layout.scale().laneWidth + offLaneMargin};
    if (exposed) {
        shown.left = std::max(shown.left, exposed->left() - offLaneMargin);
        shown.right = std::max(shown.left, std::min(shown.right, exposed->right() + offLaneMargin));
    }
    return shown;
}

// Of the items of a row drawn in order, those narrower than a pixel that lie in the one pixel column of the item
// drawn just before, itself that narrow, are left out: thousands of clips a fraction of a pixel wide (a project of
// many tiny clips, zoomed out) draw one in each column, as many as the lane has pixels, instead of each its own
// rounded shape over the same pixels. An item a gesture, the hover or the selection marks is always drawn.
// The pixel column an item lies within, when it is that narrow.
std::optional<double> oneColumn(const QRectF& box) {
    const double at = std::floor(std::min(box.left(), box.right()));
    if (at != std::floor(std::max(box.left(), box.right()))) return std::nullopt; // a NaN too
    return at;
}

class OnePerColumn {
public:
    bool skips(const QRectF& box, bool marked) {
        const std::optional<double> at = oneColumn(box);
        if (at && !marked && column_ == at) return true;
        column_ = at;
        return false;
    }

private:
    std::optional<double> column_;
};

// Whether a line of `text` in `font` that begins at `x` reaches the lane: one that does not is left out, so that
// no text is laid out at a position a document made enormous.
bool textReaches(const ShownLane& shown, double x, const QString& text, const QFont& font) {
    return x <= shown.right && x + QFontMetricsF(font).horizontalAdvance(text) >= shown.left;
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
    double first = std::ceil(lane.start / step) * step;
    // Counted rather than stepped to the end: at a time far along, adding a step may change nothing.
    const double ticks = std::floor((lane.start + lane.span + 1e-9 - first) / step) + 1;
    const double mostTicks = lane.laneWidth / minimumTickSpacing + 2;
    for (double tick = 0; tick < std::min(ticks, mostTicks); ++tick) {
        double time = first + tick * step;
        double x = lane.x(time);
        painter.setPen(palette_.faint);
        painter.drawLine(QLineF(x, TimelineMeasures::rulerTop + TimelineMeasures::rulerHeight - 5, x,
                                TimelineMeasures::rulerTop + TimelineMeasures::rulerHeight));
        QString label = step < 1 ? editorPreciseTimeLabel(time) : editorTimeLabel(time);
        // A label that would run past the lane's end is left out; its tick stays.
        if (x + QFontMetricsF(painter.font()).horizontalAdvance(label) + 3 >
            TimelineMeasures::laneLeft + lane.laneWidth)
            continue;
        painter.setPen(palette_.text3);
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
    const auto& hover = pointer_.hover();
    const bool trimming = pointer_.preview<TimelineGesture::TrimPreview>().has_value();
    OnePerColumn columns;
    const ShownLane shown = shownLane(layout_, exposed_);
    for (const auto& clip : state_.clips) {
        if (carried && carried->index == clip.clip.index) continue;
        const bool marked = clip.selected || trimming || (hover && hover->index == clip.clip.index);
        const QRectF box = layout_.clipRect(clip);
        if (columns.skips(box, marked)) continue;
        // A clip within one pixel column shows as that column in its border's colour: its rounded shape, pictures
        // and outline would cover the same pixel, at a cost that thousands of such clips make a long paint.
        if (const std::optional<double> column = oneColumn(box); column && !marked) {
            if (!shown.reaches(box)) continue;
            painter.fillRect(shown.cut(QRectF(*column, box.top(), 1, box.height())),
                             clip.muted ? ed_.mutedBorder : ed_.clipBorder);
            continue;
        }
        paintClip(painter, clip);
    }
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
    const ShownLane shown = shownLane(layout_, exposed_);
    auto trim = pointer_.preview<TimelineGesture::TrimPreview>();
    auto carried = pointer_.preview<TimelineGesture::ClipMove>();
    QRectF box = layout_.clipRect(clip).adjusted(1, 0, -1, 0);
    // A clip away from what is renewed draws nothing there, unless a gesture on it reaches further.
    const bool gestured = (trim && trim->index == clip.clip.index) || (carried && carried->index == clip.clip.index);
    if (!gestured && !shown.reaches(box)) return;
    if (carried && carried->index == clip.clip.index) {
        // Where it was stays as a ghost; the clip itself rides with the pointer.
        PopoverStyle::roundedRect(painter, shown.cut(box), TimelineMeasures::itemRadius, ed_.ghost);
        box.translate(carried->offset / std::max(lane.secondsPerPoint(), 1e-9), -4);
    }
    paintClipBody(painter, clip, box);
    if (trim && trim->index == clip.clip.index) {
        // An edge pulled outwards reaches past the clip: show the span it will take.
        double edge = lane.x(trim->time);
        if (trim->leadingEdge ? edge < box.left() : edge > box.right())
            painter.fillRect(shown.cut(trim->leadingEdge
                                           ? QRectF(QPointF(edge, box.top()), QPointF(box.left(), box.bottom()))
                                           : QRectF(QPointF(box.right(), box.top()), QPointF(edge, box.bottom()))),
                             ed_.spanFill);
        painter.fillRect(shown.cut(QRectF(edge - 2, box.top(), 4, box.height())), ed_.trimGrip);
    }
    paintClipOutline(painter, clip, box);
}

// The clip's fill and thumbnails, and the part a trim in progress cuts away, inside its rounded shape.
void TimelinePainter::paintClipBody(QPainter& painter, const EditorTimelineState::Clip& clip, const QRectF& box) const {
    auto trim = pointer_.preview<TimelineGesture::TrimPreview>();
    const ShownLane shown = shownLane(layout_, exposed_);
    const QRectF visible = shown.cut(box);
    QPainterPath shape;
    shape.addRoundedRect(visible, TimelineMeasures::itemRadius, TimelineMeasures::itemRadius);
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(visible, clip.muted ? ed_.mutedFill : ed_.clipFill);
    if (clip.thumbnail && !clip.thumbnail->isNull()) {
        // Frames side by side from the clip's start, each the row's height; only those on the lane are drawn.
        double side = box.height();
        double tileWidth = side * clip.thumbnail->width() / std::max(1, clip.thumbnail->height());
        double tiles = std::max(0.0, std::ceil(box.width() / tileWidth));
        auto [first, shownTiles] = shown.indices(box.left(), tileWidth, tiles);
        for (int tile = 0; tile < shownTiles; ++tile)
            painter.drawImage(QRectF(box.left() + (first + tile) * tileWidth, box.top(), tileWidth, side),
                              *clip.thumbnail);
        if (clip.muted) painter.fillRect(visible, ed_.trimmedOut);
    }
    if (trim && trim->index == clip.clip.index) {
        double edge = layout_.scale().x(trim->time);
        QRectF cut = trim->leadingEdge ? QRectF(QPointF(box.left(), box.top()), QPointF(edge, box.bottom()))
                                       : QRectF(QPointF(edge, box.top()), QPointF(box.right(), box.bottom()));
        painter.fillRect(shown.cut(cut), ed_.trimmedOut);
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
    const ShownLane shown = shownLane(layout_, exposed_);
    PopoverStyle::roundedRect(painter, shown.cut(box), TimelineMeasures::itemRadius, Qt::transparent,
                              clip.selected ? ed_.zoomBorder
                              : clip.muted  ? ed_.mutedBorder
                                            : ed_.clipBorder,
                              clip.selected ? 2 : 1);
    if (clip.selected || hovered) {
        painter.fillRect(shown.cut(QRectF(box.left() + 2, box.top() + box.height() / 2 - 10, 3, 20)), ed_.trimGrip);
        painter.fillRect(shown.cut(QRectF(box.right() - 5, box.top() + box.height() / 2 - 10, 3, 20)), ed_.trimGrip);
    }
    if (auto badge = layout_.badgeRect(clip)) {
        badge->moveLeft(box.left() + 6);
        badge->moveTop(box.top() + 5);
        if (!shown.reaches(*badge)) return;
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
    painter.fillRect(shownLane(layout_, exposed_)
                         .cut(QRectF(layout_.scale().x(time) - 1.5, TimelineMeasures::videoTop - 3, 3,
                                     TimelineMeasures::videoHeight + 6)),
                     ed_.playheadHead);
}

void TimelinePainter::paintAdding(QPainter& painter, const std::string& name, double end, const QRectF& row,
                                  const QColor& border) const {
    QRectF box(layout_.scale().x(end) + 2, row.top(), 140, row.height());
    if (!shownLane(layout_, exposed_).reaches(box)) return;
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
    const ShownLane shown = shownLane(layout_, exposed_);
    auto drag = pointer_.preview<TimelineGesture::ZoomDrag>();
    const double top = TimelineMeasures::zoomTop, height = TimelineMeasures::zoomHeight;
    painter.setFont(EditorType::laneTag());
    for (const auto& zoom : state_.zooms) {
        double start = zoom.pill.start, end = zoom.pill.end;
        if (drag && drag->id == zoom.pill.id) {
            PopoverStyle::roundedRect(
                painter, shown.cut(QRectF(QPointF(lane.x(start), top), QPointF(lane.x(end), top + height))), height / 2,
                ed_.ghost);
            start = drag->start;
            end = drag->end;
        }
        QRectF box(QPointF(lane.x(start), top + 2), QPointF(lane.x(end), top + height - 2));
        if (!shown.reaches(box)) continue;
        PopoverStyle::roundedRect(painter, shown.cut(box), box.height() / 2, ed_.zoomFill, ed_.zoomBorder,
                                  zoom.selected ? 2 : 1);
        painter.setPen(ed_.zoomBorder);
        const QString label = zoom.pill.isAuto ? "AUTO" : "ZOOM";
        if (box.width() > 40 && textReaches(shown, box.left() + 8, label, painter.font()))
            painter.drawText(QRectF(QPointF(box.left() + 8, box.top()),
                                    QPointF(std::min(box.right() - 8, shown.right), box.bottom())),
                             Qt::AlignVCenter | Qt::AlignLeft, label);
    }
}

void TimelinePainter::paintAudioRow(QPainter& painter, const std::vector<EditorTimelineState::Audio>& clips, QRectF row,
                                    bool isMusic) const {
    const TimelineScale lane = layout_.scale();
    const bool gesture =
        pointer_.preview<TimelineGesture::AudioTrim>() || pointer_.preview<TimelineGesture::AudioMove>();
    OnePerColumn columns;
    for (const auto& audio : clips) {
        const QRectF box(QPointF(lane.x(audio.clip.start), row.top()), QPointF(lane.x(audio.clip.end), row.bottom()));
        if (!columns.skips(box, audio.selected || gesture)) paintAudioClip(painter, audio, row, isMusic);
    }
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
    const ShownLane shown = shownLane(layout_, exposed_);
    auto trim = pointer_.preview<TimelineGesture::AudioTrim>();
    auto moved = pointer_.preview<TimelineGesture::AudioMove>();
    double start = audio.clip.start, end = audio.clip.end;
    if (trim && trim->id == audio.clip.id) (trim->leadingEdge ? start : end) = trim->time;
    if (moved && moved->id == audio.clip.id) {
        PopoverStyle::roundedRect(
            painter, shown.cut(QRectF(QPointF(lane.x(start), row.top()), QPointF(lane.x(end), row.bottom()))),
            TimelineMeasures::itemRadius, ed_.ghost);
        end += moved->start - start;
        start = moved->start;
    }
    QRectF box(QPointF(lane.x(start) + 1, row.top()), QPointF(lane.x(end) - 1, row.bottom()));
    if (!shown.reaches(box)) return;
    QColor fill = audio.muted ? ed_.mutedFill : isMusic ? ed_.musicFill : ed_.audioFill;
    QColor border = audio.selected ? ed_.zoomBorder
                    : audio.muted  ? ed_.mutedBorder
                    : isMusic      ? ed_.musicBorder
                                   : ed_.audioBorder;
    PopoverStyle::roundedRect(painter, shown.cut(box), TimelineMeasures::itemRadius, fill, border,
                              audio.selected ? 2 : 1);
    auto levels = state_.levels.find(audio.clip.sourceID);
    if (levels != state_.levels.end()) {
        double speed = std::max(audio.clip.speed, 0.05);
        double sourceStart = audio.clip.sourceStart + (start - audio.clip.start) * speed;
        Editor::SourceSoundLevels::Gains gains(1, 1, audio.clip.voiceCleanup);
        QRectF wave = box.adjusted(6, 18, -6, -6);
        painter.save();
        painter.setClipRect(shown.cut(wave), Qt::IntersectClip);
        paintWaveform(painter, wave, shown, levels->second, sourceStart, (end - start) * speed, gains,
                      audio.muted ? ed_.mutedBars
                      : isMusic   ? ed_.musicWave
                                  : ed_.audioWave);
        painter.restore();
    }
    painter.setFont(EditorType::meta());
    painter.setPen(audio.muted ? palette_.text3 : palette_.text2);
    // A label without room shows nothing: a long name is not laid out for each of thousands of narrow clips.
    const QRectF label(QPointF(box.left() + 8, box.top() + 3),
                       QPointF(std::min(box.right() - 8, shown.right), box.bottom()));
    const QString name =
        label.width() > 0 ? QString::fromStdString(audio.clip.name) + (audio.loading ? "  …" : "") : QString();
    if (!name.isEmpty() && textReaches(shown, label.left(), name, painter.font()))
        painter.drawText(label, Qt::AlignTop | Qt::AlignLeft, name);
    if (trim && trim->id == audio.clip.id)
        painter.fillRect(shown.cut(QRectF(lane.x(trim->time) - 2, row.top(), 4, row.height())), ed_.trimGrip);
}

// The take being recorded grows on the voice row as its levels arrive.
void TimelinePainter::paintLiveTake(QPainter& painter, QRectF row) const {
    TimelineScale lane = layout_.scale();
    const ShownLane shown = shownLane(layout_, exposed_);
    const auto& take = *state_.liveTake;
    QRectF box(QPointF(lane.x(take.start), row.top()), QPointF(lane.x(take.start + take.duration), row.bottom()));
    PopoverStyle::roundedRect(painter, shown.cut(box), TimelineMeasures::itemRadius, ed_.audioFill, ed_.playheadHead,
                              1.5);
    if (take.levels.empty() || box.width() <= waveBarWidth) return;
    double bars = std::floor(box.width() / waveBarPitch);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ed_.audioWave);
    // Each bar stands for its own stretch of the take's time.
    double perBar = take.duration / std::max(bars, 1.0);
    auto [first, shownBars] = shown.indices(box.left(), waveBarPitch, bars);
    for (int bar = 0; bar < shownBars; ++bar) {
        double i = first + bar;
        double level = take.peak(take.start + i * perBar, take.start + (i + 1) * perBar);
        double height = std::max(1.0, level * (box.height() - 12));
        painter.drawRect(QRectF(box.left() + i * waveBarPitch, box.center().y() - height / 2, waveBarWidth, height));
    }
}

void TimelinePainter::paintPlayhead(QPainter& painter) const {
    TimelineScale lane = layout_.scale();
    const ShownLane shown = shownLane(layout_, exposed_);
    const double height = layout_.size.height();
    double x = lane.x(state_.currentTime);
    if (pointer_.hover() && !pointer_.pressed() && !pointer_.scrubbing()) {
        // Where a click would put the playhead.
        double hoverX = lane.x(pointer_.hover()->time);
        painter.fillRect(
            shown.cut(QRectF(hoverX - 0.5, TimelineMeasures::rulerTop, 1, height - TimelineMeasures::rulerTop)),
            ed_.ghost);
    }
    const QRectF headBox(x - 6, TimelineMeasures::rulerTop, 12, 12);
    if (!shown.reaches(headBox)) return;
    painter.fillRect(QRectF(x - 1, TimelineMeasures::rulerTop + 4, 2, height - TimelineMeasures::rulerTop - 4),
                     ed_.playhead);
    QPainterPath head;
    head.addRoundedRect(headBox, 3, 3);
    painter.fillPath(head, ed_.playheadHead);
}

void TimelinePainter::paintScrollBar(QPainter& painter) const {
    PopoverStyle::roundedRect(painter, layout_.scrollTrack(), TimelineMeasures::scrollBarHeight / 2, ed_.trackLane);
    PopoverStyle::roundedRect(painter, layout_.scrollThumb(), TimelineMeasures::scrollBarHeight / 2,
                              pointer_.scrollDragStart() ? palette_.text2 : palette_.faint);
}

} // namespace App
