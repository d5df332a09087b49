#include "app/Editor/Timeline/EditorTimelineView.h"

#include "Editor/Coordinator/EditorCoordinator.h"
#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorMenus.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Model/TimelineViewport.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace App {
namespace {

// Measures in points.
constexpr double rulerTop = 36;
constexpr double rulerHeight = 20;
constexpr double videoTop = 60;
constexpr double videoHeight = 64;
constexpr double zoomTop = 130;
constexpr double zoomHeight = 26;
constexpr double rowGap = 8;
constexpr double voiceHeight = 60;
constexpr double musicHeight = 44;
constexpr double laneLeft = 72;
constexpr double laneRightMargin = 16;
constexpr double scrollBarHeight = 6;
constexpr double scrollBarBottom = 8;
constexpr double edgeReach = 6; // how near an edge the pointer takes the edge rather than the body
constexpr double itemRadius = 6;
constexpr double minimumTickSpacing = 70;
constexpr double waveBarWidth = 2;
constexpr double waveBarGap = 1;
constexpr double audioMinimumLength = 0.05;

// A small text button of the header.
class HeaderButton : public QAbstractButton {
public:
    HeaderButton(const QString& title, const QString& name, const PMPalette& palette, QWidget* parent)
        : QAbstractButton(parent), palette_(palette) {
        setText(title);
        setObjectName(name);
        setAccessibleName(title);
        setFont(PMFont::make(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title))) + 24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PopoverStyle::roundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6,
                                  underMouse() ? palette_.s3 : palette_.ctrlBg, palette_.ctrlBorder, 1);
        painter.setPen(isEnabled() ? palette_.text : palette_.text3);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    const PMPalette& palette_;
};

// Over a clip's speed badge, which the timeline draws beneath it: a click offers the clip's speeds.
class TimelineSpeedBadge : public QAbstractButton {
public:
    explicit TimelineSpeedBadge(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// A small "+" beside a row's tag.
EditorButton* rowAddButton(const QString& name, const QString& hint, const PMPalette& palette, QWidget* parent) {
    EditorButtonLook look = EditorButtonLook::icon("plus", 10, palette.text2, 18);
    look.radius = 5;
    look.line = palette.ctrlBorder;
    auto* button = new EditorButton(QString(), look, {}, parent);
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setHint(hint);
    return button;
}

// A named stand-in for one item, without pointer input: the timeline handles the pointer.
QWidget* itemStandIn(const QString& name, const QString& title, QWidget* parent) {
    auto* item = new QWidget(parent);
    item->setObjectName(name);
    item->setAccessibleName(title);
    item->setAttribute(Qt::WA_TransparentForMouseEvents);
    return item;
}

double tickStep(double secondsPerPoint) {
    for (double step : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0, 3600.0})
        if (step / std::max(secondsPerPoint, 1e-9) >= minimumTickSpacing) return step;
    return 3600;
}

QString speedBadge(double speed) { return QString::fromStdString(Editor::EditorClips::clipSpeedLabel(speed)); }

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

EditorTimelineView::EditorTimelineView(EditorTimelineState state, EditorTimelineActions actions,
                                       const PMPalette& palette, const EditorPalette& editorPalette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(palette), ed_(editorPalette) {
    setObjectName("editorTimeline");
    setAccessibleName("Timeline");
    setMouseTracking(true);
    setAcceptDrops(state_.acceptsDrops);
    setMinimumHeight(150);

    auto* addClip = new HeaderButton("Add clip", "addClip", palette_, this);
    addClip->move(int(laneLeft), 6);
    connect(addClip, &QAbstractButton::clicked, this, [this] { showAddMenu(EditorTimelineActions::DropRow::video); });
    auto* addAudio = new HeaderButton("Add audio", "addAudio", palette_, this);
    addAudio->move(addClip->geometry().right() + 8, 6);
    connect(addAudio, &QAbstractButton::clicked, this, [this, addAudio] { showAddAudioMenu(*addAudio); });
    addClip->setEnabled(state_.ready);
    addAudio->setEnabled(state_.ready);
    zoomControls_ =
        new TimelineZoomControls([this](double zoom) { callIfSet(actions_.setZoom, zoom); }, palette_, this);
    addVoice_ = rowAddButton("Add to the voice row", "Add a voiceover or an audio file", palette_, this);
    connect(static_cast<QAbstractButton*>(addVoice_), &QAbstractButton::clicked, this,
            [this] { showAddMenu(EditorTimelineActions::DropRow::voice); });
    addMusic_ = rowAddButton("Add to the music row", "Add a song", palette_, this);
    connect(static_cast<QAbstractButton*>(addMusic_), &QAbstractButton::clicked, this,
            [this] { showAddMenu(EditorTimelineActions::DropRow::music); });

    items_ = new QWidget(this);
    items_->setAttribute(Qt::WA_TransparentForMouseEvents);
    rebuildItems();
    layoutControls();
}

void EditorTimelineView::showAddAudioMenu(QWidget& button) {
    QPointer<EditorTimelineView> self(this);
    auto call = [self](std::function<void()> EditorTimelineActions::*action) {
        return [self, action] {
            if (self) callIfSet(self->actions_.*action);
        };
    };
    std::optional<EditorMenus::Action> record;
    if (actions_.recordVoiceover) record = call(&EditorTimelineActions::recordVoiceover);
    std::shared_ptr<QMenu> menu = EditorMenus::buildAddAudioToolbarMenu(
        std::move(record), call(&EditorTimelineActions::addAudioFromComputer),
        call(&EditorTimelineActions::addMusicFromComputer), call(&EditorTimelineActions::openMusicLibrary), palette_);
    menu->setObjectName(QStringLiteral("addAudioMenu"));
    addAudioMenu_ = menu;
    menu->popup(button.mapToGlobal(QPoint(0, button.height())));
}

std::function<void()> EditorTimelineView::callback(std::function<void()> EditorTimelineActions::*action) {
    return [self = QPointer<EditorTimelineView>(this), action] {
        if (self) callIfSet(self->actions_.*action);
    };
}

void EditorTimelineView::showAddMenu(EditorTimelineActions::DropRow row) {
    using Row = EditorTimelineActions::DropRow;
    switch (row) {
    case Row::video:
        EditorMenus::openAtPointer(EditorMenus::buildAddClipMenu(callback(&EditorTimelineActions::addClipFromComputer),
                                                                 callback(&EditorTimelineActions::openLibraryPicker)),
                                   this, QStringLiteral("addClipMenu"));
        return;
    case Row::voice: {
        std::optional<EditorMenus::Action> record;
        if (actions_.recordVoiceover) record = callback(&EditorTimelineActions::recordVoiceover);
        EditorMenus::openAtPointer(
            EditorMenus::buildAddAudioMenu(callback(&EditorTimelineActions::addAudioFromComputer), std::move(record)),
            this, QStringLiteral("addVoiceMenu"));
        return;
    }
    case Row::music:
        EditorMenus::openAtPointer(
            EditorMenus::buildAddMusicMenu(callback(&EditorTimelineActions::openMusicLibrary),
                                           callback(&EditorTimelineActions::addMusicFromComputer)),
            this, QStringLiteral("addMusicMenu"));
        return;
    }
}

void EditorTimelineView::showClipSpeedMenu(int index, double time) {
    auto found = std::find_if(state_.clips.begin(), state_.clips.end(),
                              [&](const auto& clip) { return clip.clip.index == index; });
    if (found == state_.clips.end()) return;
    const Editor::EditorClip& clip = found->clip;
    // The speed is set on the clip under the playhead: it moves into this clip unless it is there already.
    if (!(state_.currentTime >= clip.start && state_.currentTime < clip.end))
        callIfSet(actions_.seek,
                  std::clamp(time, clip.start, std::max(clip.start, clip.end - state_.frameDuration / 2)));
    callIfSet(actions_.selectClip, index);
    QPointer<EditorTimelineView> self(this);
    EditorMenus::openAtPointer(EditorMenus::buildClipSpeedMenu(clip.speed,
                                                               [self](double speed) {
                                                                   if (self)
                                                                       callIfSet(self->actions_.setClipSpeed, speed);
                                                               }),
                               this, QStringLiteral("clipSpeedMenu"));
}

void EditorTimelineView::showAudioSpeedMenu(const EditorTimelineState::Audio& audio) {
    callIfSet(actions_.selectAudioClip, audio.clip.id, std::nullopt);
    QPointer<EditorTimelineView> self(this);
    EditorMenus::openAtPointer(EditorMenus::buildClipSpeedMenu(audio.clip.speed,
                                                               [self](double speed) {
                                                                   if (self)
                                                                       callIfSet(self->actions_.setClipSpeed, speed);
                                                               }),
                               this, QStringLiteral("clipSpeedMenu"));
}

void EditorTimelineView::contextMenuEvent(QContextMenuEvent* event) {
    if (!state_.ready || gesture_) return;
    const QPointF point = event->pos();
    auto hover = hoverAt(point);
    if (!hover) return;
    event->accept();
    using Row = EditorTimelineActions::DropRow;
    switch (hover->kind) {
    case Hover::Kind::clip:
    case Hover::Kind::clipEdge:
        return showClipSpeedMenu(hover->index, hover->time);
    case Hover::Kind::audio:
    case Hover::Kind::audioEdge: {
        const auto& clips = musicRow() && musicRow()->contains(point) ? state_.music : state_.voice;
        if (hover->index < int(clips.size())) showAudioSpeedMenu(clips[std::size_t(hover->index)]);
        return;
    }
    case Hover::Kind::zoom:
    case Hover::Kind::zoomEdge:
        return;
    case Hover::Kind::lane:
        break;
    }
    if (zoomRow().contains(point)) return;
    if (musicRow() && musicRow()->contains(point)) return showAddMenu(Row::music);
    if (voiceRow() && voiceRow()->contains(point)) return showAddMenu(Row::voice);
    showAddMenu(Row::video);
}

QString EditorTimelineView::badgeText(const EditorTimelineState::Clip& clip) {
    QStringList badges;
    if (std::abs(clip.clip.speed - 1) > 1e-9) badges << speedBadge(clip.clip.speed);
    if (clip.muted)
        badges << "Muted";
    else if (clip.mute.kind == EditorViewModel::ClipMute::Kind::partly)
        badges << QString::fromStdString(clip.mute.label);
    return badges.join(" \u00B7 ");
}

std::optional<QRectF> EditorTimelineView::badgeRect(const EditorTimelineState::Clip& clip) const {
    const QString text = badgeText(clip);
    if (text.isEmpty()) return std::nullopt;
    const QRectF box = clipRect(clip).adjusted(1, 0, -1, 0);
    return QRectF(box.left() + 6, box.top() + 5, QFontMetricsF(EditorType::laneTag()).horizontalAdvance(text) + 10, 16);
}

void EditorTimelineView::layoutControls() {
    if (!zoomControls_) return;
    zoomControls_->move(int(width() - laneRightMargin - zoomControls_->width()), 6);
    zoomControls_->showZoom(state_.zoom, TimelineViewport::largestZoom(state_.length), state_.ready);

    while (speedBadges_.size() > state_.clips.size()) {
        delete speedBadges_.back();
        speedBadges_.pop_back();
    }
    while (speedBadges_.size() < state_.clips.size()) {
        auto* badge = new TimelineSpeedBadge(this);
        const std::size_t slot = speedBadges_.size();
        connect(badge, &QAbstractButton::clicked, this, [this, slot] {
            if (slot >= state_.clips.size()) return;
            const auto& clip = state_.clips[slot];
            auto box = badgeRect(clip);
            showClipSpeedMenu(clip.clip.index, box ? scale().time(box->center().x()) : clip.clip.start);
        });
        HoverHint::attach(badge, QStringLiteral("Change this clip's speed"));
        speedBadges_.push_back(badge);
    }
    const TimelineScale lane = scale();
    const QRectF visible(laneLeft, videoTop, lane.laneWidth, videoHeight);
    for (std::size_t i = 0; i < state_.clips.size(); ++i) {
        const auto& clip = state_.clips[i];
        QWidget* badge = speedBadges_[i];
        auto box = badgeRect(clip);
        const bool shows = state_.ready && std::abs(clip.clip.speed - 1) > 1e-9 && box && visible.contains(*box);
        badge->setVisible(shows);
        if (!shows) continue;
        badge->setGeometry(box->toAlignedRect());
        badge->setObjectName(QString("speedBadge-%1").arg(clip.clip.index));
        badge->setAccessibleName(QString("Clip %1 speed %2").arg(clip.clip.index + 1).arg(speedBadge(clip.clip.speed)));
        badge->raise();
    }

    for (auto [button, row] : {std::pair{addVoice_, voiceRow()}, std::pair{addMusic_, musicRow()}}) {
        button->setVisible(row.has_value());
        button->setEnabled(state_.ready);
        if (!row) continue;
        const double tagWidth = QFontMetricsF(EditorType::laneTag()).horizontalAdvance("MUSIC");
        button->move(int(std::min(12 + tagWidth + 4, laneLeft - 22)), int(row->center().y() - 9));
    }
}

void EditorTimelineView::setState(EditorTimelineState state) {
    state_ = std::move(state);
    setAcceptDrops(state_.acceptsDrops);
    for (auto* button : findChildren<HeaderButton*>()) button->setEnabled(state_.ready);
    rebuildItems();
    layoutControls();
    update();
}

TimelineScale EditorTimelineView::scale() const {
    // While the scroll bar is carried the lane follows it; the model hears of the new start on release.
    auto scrolled = previewAs<TimelineGesture::ScrollDrag>();
    return {laneLeft, std::max(0.0, width() - laneLeft - laneRightMargin), scrolled ? scrolled->start : state_.start,
            state_.span};
}

QRectF EditorTimelineView::videoRow() const { return {laneLeft, videoTop, scale().laneWidth, videoHeight}; }
QRectF EditorTimelineView::zoomRow() const { return {laneLeft, zoomTop, scale().laneWidth, zoomHeight}; }

std::optional<QRectF> EditorTimelineView::voiceRow() const {
    if (!state_.showsVoiceRow) return std::nullopt;
    return QRectF(laneLeft, zoomTop + zoomHeight + rowGap, scale().laneWidth, voiceHeight);
}

std::optional<QRectF> EditorTimelineView::musicRow() const {
    if (!state_.showsMusicRow) return std::nullopt;
    double top = zoomTop + zoomHeight + rowGap + (state_.showsVoiceRow ? voiceHeight + rowGap : 0);
    return QRectF(laneLeft, top, scale().laneWidth, musicHeight);
}

QRectF EditorTimelineView::scrollTrack() const {
    return {laneLeft, height() - scrollBarBottom - scrollBarHeight, scale().laneWidth, scrollBarHeight};
}

QRectF EditorTimelineView::scrollThumb() const {
    QRectF track = scrollTrack();
    double base = std::max(state_.baseLength, 1e-9);
    double start = scrollDragStart_ ? std::get<TimelineGesture::ScrollDrag>(gesture_->preview()).start : state_.start;
    return {track.left() + start / base * track.width(), track.top(), std::min(1.0, state_.span / base) * track.width(),
            track.height()};
}

QRectF EditorTimelineView::clipRect(const EditorTimelineState::Clip& clip) const {
    TimelineScale lane = scale();
    return QRectF(QPointF(lane.x(clip.clip.start), videoTop), QPointF(lane.x(clip.clip.end), videoTop + videoHeight));
}

std::vector<std::pair<QString, QString>> EditorTimelineView::itemTitles() const {
    std::vector<std::pair<QString, QString>> titles;
    for (const auto& clip : state_.clips)
        titles.emplace_back(QString("clip-%1").arg(clip.clip.index),
                            QString("Clip %1, %2 to %3")
                                .arg(clip.clip.index + 1)
                                .arg(editorTimeLabel(clip.clip.start), editorTimeLabel(clip.clip.end)));
    for (std::size_t i = 0; i < state_.zooms.size(); ++i)
        titles.emplace_back(QString("zoom-%1").arg(i),
                            QString(state_.zooms[i].pill.isAuto ? "Auto zoom %1" : "Zoom %1").arg(i + 1));
    for (std::size_t i = 0; i < state_.voice.size(); ++i)
        titles.emplace_back(QString("voice-%1").arg(i), QString::fromStdString(state_.voice[i].clip.name));
    for (std::size_t i = 0; i < state_.music.size(); ++i)
        titles.emplace_back(QString("music-%1").arg(i), QString::fromStdString(state_.music[i].clip.name));
    return titles;
}

void EditorTimelineView::rebuildItems() {
    // The playhead moves the state many times a second: the stand-ins are made again only when the items are
    // others, and otherwise keep their widgets (and an assistive reader's place among them).
    auto titles = itemTitles();
    const bool sameItems = std::equal(titles.begin(), titles.end(), itemTitles_.begin(), itemTitles_.end(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
    if (sameItems) {
        for (std::size_t i = 0; i < titles.size(); ++i) {
            if (titles[i].second == itemTitles_[i].second) continue;
            if (auto* item = items_->findChild<QWidget*>(titles[i].first, Qt::FindDirectChildrenOnly))
                item->setAccessibleName(titles[i].second);
        }
    } else {
        for (QWidget* child : items_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
        for (const auto& [name, title] : titles) itemStandIn(name, title, items_);
    }
    itemTitles_ = std::move(titles);
    layoutItems();
    if (!sameItems)
        for (QWidget* child : items_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
}

void EditorTimelineView::layoutItems() {
    items_->setGeometry(rect());
    TimelineScale lane = scale();
    auto place = [&](const QString& name, double start, double end, const QRectF& row) {
        if (auto* item = items_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            item->setGeometry(QRectF(QPointF(lane.x(start), row.top()), QPointF(lane.x(end), row.bottom()))
                                  .intersected(row)
                                  .toAlignedRect());
    };
    for (const auto& clip : state_.clips)
        place(QString("clip-%1").arg(clip.clip.index), clip.clip.start, clip.clip.end, videoRow());
    for (std::size_t i = 0; i < state_.zooms.size(); ++i)
        place(QString("zoom-%1").arg(i), state_.zooms[i].pill.start, state_.zooms[i].pill.end, zoomRow());
    if (auto row = voiceRow())
        for (std::size_t i = 0; i < state_.voice.size(); ++i)
            place(QString("voice-%1").arg(i), state_.voice[i].clip.start, state_.voice[i].clip.end, *row);
    if (auto row = musicRow())
        for (std::size_t i = 0; i < state_.music.size(); ++i)
            place(QString("music-%1").arg(i), state_.music[i].clip.start, state_.music[i].clip.end, *row);
}

void EditorTimelineView::resizeEvent(QResizeEvent*) {
    layoutItems();
    layoutControls();
}

// --- Pointer

std::optional<EditorTimelineView::Hover> EditorTimelineView::hoverAt(QPointF point) const {
    TimelineScale lane = scale();
    double time = lane.time(point.x());
    if (point.x() < laneLeft || point.x() > laneLeft + lane.laneWidth || point.y() < rulerTop) return std::nullopt;
    auto near = [&](double edgeTime) { return std::abs(lane.x(edgeTime) - point.x()) <= edgeReach; };
    auto inside = [&](double start, double end) { return time >= start && time <= end; };
    using Kind = Hover::Kind;
    if (videoRow().contains(point)) {
        // Where two clips meet, the edge belongs to the clip the pointer is over.
        for (const auto& clip : state_.clips)
            if (inside(clip.clip.start, clip.clip.end) && (near(clip.clip.start) || near(clip.clip.end)))
                return Hover{Kind::clipEdge, clip.clip.index, time};
        for (const auto& clip : state_.clips) {
            if (near(clip.clip.start) || near(clip.clip.end)) return Hover{Kind::clipEdge, clip.clip.index, time};
            if (inside(clip.clip.start, clip.clip.end)) return Hover{Kind::clip, clip.clip.index, time};
        }
    }
    if (zoomRow().contains(point))
        for (int i = 0; i < int(state_.zooms.size()); ++i) {
            const auto& pill = state_.zooms[std::size_t(i)].pill;
            if (near(pill.start) || near(pill.end)) return Hover{Kind::zoomEdge, i, time};
            if (inside(pill.start, pill.end)) return Hover{Kind::zoom, i, time};
        }
    for (auto [row, clips] : {std::pair{voiceRow(), &state_.voice}, std::pair{musicRow(), &state_.music}}) {
        if (!row || !row->contains(point)) continue;
        for (int i = 0; i < int(clips->size()); ++i) {
            const auto& clip = (*clips)[std::size_t(i)].clip;
            if (near(clip.start) || near(clip.end)) return Hover{Kind::audioEdge, i, time};
            if (inside(clip.start, clip.end)) return Hover{Kind::audio, i, time};
        }
    }
    return Hover{Kind::lane, -1, time};
}

std::optional<TimelineGesture> EditorTimelineView::gestureAt(QPointF point, const Hover& hover) const {
    TimelineScale lane = scale();
    double x = point.x();
    auto leading = [&](double start, double end) { return std::abs(lane.x(start) - x) <= std::abs(lane.x(end) - x); };
    auto audioAt = [&]() -> const EditorTimelineState::Audio* {
        for (auto [row, clips] : {std::pair{voiceRow(), &state_.voice}, std::pair{musicRow(), &state_.music}})
            if (row && row->contains(point) && hover.index < int(clips->size()))
                return &(*clips)[std::size_t(hover.index)];
        return nullptr;
    };
    using Kind = Hover::Kind;
    switch (hover.kind) {
    case Kind::clipEdge:
    case Kind::clip: {
        auto found = std::find_if(state_.clips.begin(), state_.clips.end(),
                                  [&](const auto& clip) { return clip.clip.index == hover.index; });
        if (found == state_.clips.end()) return std::nullopt;
        TimelineGesture::Span span{found->clip.start, found->clip.end, found->roomBefore, found->roomAfter};
        if (hover.kind == Kind::clipEdge)
            return TimelineGesture::trimClip(hover.index, leading(span.start, span.end), span, state_.frameDuration,
                                             lane, x);
        std::vector<TimelineGesture::Span> spans;
        for (const auto& clip : state_.clips) spans.push_back({clip.clip.start, clip.clip.end});
        return TimelineGesture::moveClip(int(found - state_.clips.begin()), spans, lane, x);
    }
    case Kind::zoomEdge:
    case Kind::zoom: {
        const auto& pill = state_.zooms.at(std::size_t(hover.index)).pill;
        using Part = TimelineGesture::ZoomDrag::Part;
        Part part = hover.kind == Kind::zoom        ? Part::body
                    : leading(pill.start, pill.end) ? Part::leadingEdge
                                                    : Part::trailingEdge;
        return TimelineGesture::dragZoom(pill.id, part, {pill.start, pill.end}, state_.length, lane, x);
    }
    case Kind::audioEdge:
    case Kind::audio: {
        const EditorTimelineState::Audio* audio = audioAt();
        if (!audio) return std::nullopt;
        TimelineGesture::Span span{audio->clip.start, audio->clip.end,
                                   audio->clip.sourceStart / std::max(audio->clip.speed, 0.05), audio->roomAfter};
        if (hover.kind == Kind::audioEdge)
            return TimelineGesture::trimAudio(audio->clip.id, leading(span.start, span.end), span, audioMinimumLength,
                                              lane, x);
        return TimelineGesture::moveAudio(audio->clip.id, span, lane, x);
    }
    case Kind::lane:
        return std::nullopt;
    }
    return std::nullopt;
}

void EditorTimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !state_.ready) return;
    QPointF point = event->position();
    if (state_.zoom > 1 && scrollThumb().adjusted(0, -4, 0, 4).contains(point)) {
        gesture_ =
            TimelineGesture::scroll(state_.start, state_.baseLength, state_.span, scrollTrack().width(), point.x());
        scrollDragStart_ = state_.start;
        return;
    }
    hover_ = hoverAt(point);
    if (hover_) gesture_ = gestureAt(point, *hover_);
    if (gesture_) return;
    click(point, hover_, event->modifiers());
    scrubbing_ = hover_ && hover_->kind == Hover::Kind::lane;
    scrubMoved_ = false;
}

void EditorTimelineView::mouseMoveEvent(QMouseEvent* event) {
    QPointF point = event->position();
    if (gesture_) {
        gesture_->move(point.x());
        update();
        return;
    }
    if (scrubbing_) {
        scrubMoved_ = true;
        callIfSet(actions_.scrub, std::clamp(scale().time(point.x()), 0.0, state_.length));
        return;
    }
    auto hover = hoverAt(point);
    if (hover != hover_) {
        hover_ = hover;
        update();
    }
    reportPointer(point);
}

void EditorTimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && std::exchange(scrubbing_, false)) {
        // A scrub lands exactly where the pointer let go, whatever it still had waiting; a click has seeked already.
        if (std::exchange(scrubMoved_, false))
            callIfSet(actions_.seek, std::clamp(scale().time(event->position().x()), 0.0, state_.length));
        update();
        return;
    }
    if (!gesture_ || event->button() != Qt::LeftButton) return;
    TimelineGesture gesture = std::move(*gesture_);
    gesture_.reset();
    scrollDragStart_.reset();
    bool wasDrag = gesture.isDrag();
    gesture.finish(event->position().x(), actions_);
    if (!wasDrag) click(event->position(), hover_, event->modifiers());
    update();
}

void EditorTimelineView::leaveEvent(QEvent*) {
    hover_.reset();
    callIfSet(actions_.pointerMoved, std::nullopt);
    update();
}

void EditorTimelineView::reportPointer(QPointF point) {
    TimelineScale lane = scale();
    if (lane.laneWidth <= 0 || point.x() < laneLeft || point.x() > laneLeft + lane.laneWidth)
        return callIfSet(actions_.pointerMoved, std::nullopt);
    callIfSet(actions_.pointerMoved, std::pair{(point.x() - laneLeft) / lane.laneWidth, lane.laneWidth});
}

void EditorTimelineView::click(QPointF point, const std::optional<Hover>& hover, Qt::KeyboardModifiers modifiers) {
    bool adds = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    double time = std::clamp(scale().time(point.x()), 0.0, state_.length);
    if (!hover || hover->kind == Hover::Kind::lane) return callIfSet(actions_.seek, time);
    switch (hover->kind) {
    case Hover::Kind::clip:
    case Hover::Kind::clipEdge: {
        auto found = std::find_if(state_.clips.begin(), state_.clips.end(),
                                  [&](const auto& clip) { return clip.clip.index == hover->index; });
        if (found == state_.clips.end()) return;
        if (adds) return callIfSet(actions_.toggleSelection, Editor::TimelineSelectedItem::clip(found->clip.clipID));
        return callIfSet(actions_.selectClip, hover->index);
    }
    case Hover::Kind::zoom:
    case Hover::Kind::zoomEdge: {
        const QUuid& id = state_.zooms.at(std::size_t(hover->index)).pill.id;
        if (adds) return callIfSet(actions_.toggleSelection, Editor::TimelineSelectedItem::zoom(id));
        return callIfSet(actions_.selectZoom, id);
    }
    case Hover::Kind::audio:
    case Hover::Kind::audioEdge: {
        bool music = musicRow() && musicRow()->contains(point);
        const auto& clips = music ? state_.music : state_.voice;
        if (hover->index >= int(clips.size())) return;
        const QUuid& id = clips[std::size_t(hover->index)].clip.id;
        if (adds) return callIfSet(actions_.toggleSelection, Editor::TimelineSelectedItem::audio(id));
        return callIfSet(actions_.selectAudioClip, id, std::optional(time));
    }
    case Hover::Kind::lane:
        break;
    }
}

// --- Drops

namespace {

std::optional<std::filesystem::path> droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return std::nullopt;
    return std::filesystem::path(mime->urls().front().toLocalFile().toStdString());
}

// By the file's name only: the dropped file is not opened here; the import reads and checks it.
enum class DroppedKind { video, audio, other };
DroppedKind droppedKind(const std::filesystem::path& file) {
    QMimeType type =
        QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()), QMimeDatabase::MatchExtension);
    if (type.name().startsWith("video/")) return DroppedKind::video;
    if (type.name().startsWith("audio/")) return DroppedKind::audio;
    for (const QString& parent : type.allAncestors()) {
        if (parent.startsWith("video/")) return DroppedKind::video;
        if (parent.startsWith("audio/")) return DroppedKind::audio;
    }
    return DroppedKind::other;
}

} // namespace

void EditorTimelineView::dragEnterEvent(QDragEnterEvent* event) {
    if (!state_.acceptsDrops || !state_.ready || !droppedFile(event->mimeData())) return;
    event->acceptProposedAction();
    dragging_ = true;
    update();
}

void EditorTimelineView::dragMoveEvent(QDragMoveEvent* event) {
    QPointF point = event->position();
    using Row = EditorTimelineActions::DropRow;
    dropRow_ = musicRow() && point.y() >= musicRow()->top()   ? Row::music
               : voiceRow() && point.y() >= voiceRow()->top() ? Row::voice
                                                              : Row::video;
    event->acceptProposedAction();
    update();
}

void EditorTimelineView::dragLeaveEvent(QDragLeaveEvent*) {
    dragging_ = false;
    dropRow_.reset();
    update();
}

void EditorTimelineView::dropEvent(QDropEvent* event) {
    dragging_ = false;
    auto row = dropRow_.value_or(EditorTimelineActions::DropRow::video);
    dropRow_.reset();
    update();
    auto file = droppedFile(event->mimeData());
    if (!file) return;
    event->acceptProposedAction();
    double time = std::clamp(scale().time(event->position().x()), 0.0, state_.length);
    using Row = EditorTimelineActions::DropRow;
    switch (droppedKind(*file)) {
    case DroppedKind::video:
        return callIfSet(actions_.dropFile, *file, Row::video, time);
    case DroppedKind::audio:
        return callIfSet(actions_.dropFile, *file, row == Row::music ? Row::music : Row::voice, time);
    case DroppedKind::other:
        return callIfSet(actions_.refuseDrop,
                         "“" + file->filename().string() +
                             "” isn't an audio or video file, so it can't be added to the timeline.");
    }
}

// --- Painting

void EditorTimelineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette_.bg);
    paintRuler(painter);
    paintLanes(painter);
    painter.save();
    painter.setClipRect(QRectF(laneLeft, rulerTop, scale().laneWidth, height() - rulerTop));
    paintClips(painter);
    paintZooms(painter);
    if (auto row = voiceRow()) paintAudioRow(painter, state_.voice, *row, false);
    if (auto row = musicRow()) paintAudioRow(painter, state_.music, *row, true);
    paintPlayhead(painter);
    painter.restore();
    if (state_.zoom > 1) paintScrollBar(painter);
}

void EditorTimelineView::paintRuler(QPainter& painter) const {
    TimelineScale lane = scale();
    double step = tickStep(lane.secondsPerPoint());
    painter.setFont(EditorType::ruler());
    painter.setPen(palette_.text3);
    double first = std::ceil(lane.start / step) * step;
    for (double time = first; time <= lane.start + lane.span + 1e-9; time += step) {
        double x = lane.x(time);
        painter.drawLine(QLineF(x, rulerTop + rulerHeight - 5, x, rulerTop + rulerHeight));
        QString label = step < 1 ? editorPreciseTimeLabel(time) : editorTimeLabel(time);
        // A label that would run past the lane's end is left out; its tick stays.
        if (x + QFontMetricsF(painter.font()).horizontalAdvance(label) + 3 > laneLeft + lane.laneWidth) continue;
        painter.drawText(QRectF(x + 3, rulerTop, 80, rulerHeight - 4), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

void EditorTimelineView::paintLanes(QPainter& painter) const {
    auto tag = [&](const QString& text, const QRectF& row) {
        painter.setFont(EditorType::laneTag());
        painter.setPen(palette_.text3);
        painter.drawText(QRectF(12, row.top(), laneLeft - 20, row.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        PopoverStyle::roundedRect(painter, row, itemRadius, ed_.trackLane);
        if (dragging_) {
            using Row = EditorTimelineActions::DropRow;
            bool target = (text == "VIDEO" && dropRow_.value_or(Row::video) == Row::video) ||
                          (text == "VOICE" && dropRow_ == Row::voice) || (text == "MUSIC" && dropRow_ == Row::music);
            if (target) PopoverStyle::roundedRect(painter, row, itemRadius, ed_.spanFill, ed_.zoomBorder, 1.5);
        }
    };
    tag("VIDEO", videoRow());
    tag("ZOOM", zoomRow());
    if (auto row = voiceRow()) tag("VOICE", *row);
    if (auto row = musicRow()) tag("MUSIC", *row);
}

void EditorTimelineView::paintClips(QPainter& painter) const {
    TimelineScale lane = scale();
    auto trim = trimPreview();
    auto carried = clipMove();
    // The carried clip is drawn last, over the clips it passes.
    std::vector<const EditorTimelineState::Clip*> order;
    for (const auto& clip : state_.clips)
        if (!carried || carried->index != clip.clip.index) order.push_back(&clip);
    for (const auto& clip : state_.clips)
        if (carried && carried->index == clip.clip.index) order.push_back(&clip);
    for (const EditorTimelineState::Clip* item : order) {
        const EditorTimelineState::Clip& clip = *item;
        QRectF box = clipRect(clip).adjusted(1, 0, -1, 0);
        if (carried && carried->index == clip.clip.index) {
            // Where it was stays as a ghost; the clip itself rides with the pointer.
            PopoverStyle::roundedRect(painter, box, itemRadius, ed_.ghost);
            box.translate(carried->offset / std::max(lane.secondsPerPoint(), 1e-9), -4);
        }
        QPainterPath shape;
        shape.addRoundedRect(box, itemRadius, itemRadius);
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
            double edge = lane.x(trim->time);
            QRectF cut = trim->leadingEdge ? QRectF(QPointF(box.left(), box.top()), QPointF(edge, box.bottom()))
                                           : QRectF(QPointF(edge, box.top()), QPointF(box.right(), box.bottom()));
            painter.fillRect(cut, ed_.trimmedOut);
        }
        painter.restore();
        if (trim && trim->index == clip.clip.index) {
            // An edge pulled outwards reaches past the clip: show the span it will take.
            double edge = lane.x(trim->time);
            if (trim->leadingEdge ? edge < box.left() : edge > box.right())
                painter.fillRect(trim->leadingEdge
                                     ? QRectF(QPointF(edge, box.top()), QPointF(box.left(), box.bottom()))
                                     : QRectF(QPointF(box.right(), box.top()), QPointF(edge, box.bottom())),
                                 ed_.spanFill);
            painter.fillRect(QRectF(edge - 2, box.top(), 4, box.height()), ed_.trimGrip);
        }
        bool hovered = hover_ && hover_->index == clip.clip.index &&
                       (hover_->kind == Hover::Kind::clip || hover_->kind == Hover::Kind::clipEdge);
        PopoverStyle::roundedRect(painter, box, itemRadius, Qt::transparent,
                                  clip.selected ? ed_.zoomBorder
                                  : clip.muted  ? ed_.mutedBorder
                                                : ed_.clipBorder,
                                  clip.selected ? 2 : 1);
        if (clip.selected || hovered) {
            painter.fillRect(QRectF(box.left() + 2, box.top() + box.height() / 2 - 10, 3, 20), ed_.trimGrip);
            painter.fillRect(QRectF(box.right() - 5, box.top() + box.height() / 2 - 10, 3, 20), ed_.trimGrip);
        }
        if (auto badge = badgeRect(clip)) {
            // The carried clip's badge rides with it.
            badge->moveLeft(box.left() + 6);
            badge->moveTop(box.top() + 5);
            painter.setFont(EditorType::laneTag());
            const QString text = badgeText(clip);
            PopoverStyle::roundedRect(painter, *badge, 4, palette_.popBg, palette_.border, 1);
            painter.setPen(palette_.text);
            painter.drawText(*badge, Qt::AlignCenter, text);
        }
    }
    if (carried && carried->toIndex != carried->index) {
        // Where the carried clip will land: the edge between the clips it will sit between.
        std::vector<const EditorTimelineState::Clip*> others;
        for (const auto& clip : state_.clips)
            if (clip.clip.index != state_.clips.at(std::size_t(carried->index)).clip.index) others.push_back(&clip);
        double time = carried->toIndex < int(others.size()) ? others[std::size_t(carried->toIndex)]->clip.start
                                                            : (others.empty() ? 0 : others.back()->clip.end);
        painter.fillRect(QRectF(lane.x(time) - 1.5, videoTop - 3, 3, videoHeight + 6), ed_.playheadHead);
    }
    if (state_.addingClipName) {
        double end = state_.clips.empty() ? 0 : state_.clips.back().clip.end;
        QRectF box(lane.x(end) + 2, videoTop, 140, videoHeight);
        PopoverStyle::roundedRect(painter, box, itemRadius, ed_.spanFill, ed_.clipBorder, 1);
        painter.setFont(EditorType::meta());
        painter.setPen(palette_.text2);
        painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(painter.font())
                             .elidedText("Adding " + QString::fromStdString(*state_.addingClipName) + "…",
                                         Qt::ElideMiddle, box.width() - 16));
    }
}

void EditorTimelineView::paintZooms(QPainter& painter) const {
    TimelineScale lane = scale();
    auto drag = zoomDrag();
    painter.setFont(EditorType::laneTag());
    for (const auto& zoom : state_.zooms) {
        double start = zoom.pill.start, end = zoom.pill.end;
        if (drag && drag->id == zoom.pill.id) {
            PopoverStyle::roundedRect(
                painter, QRectF(QPointF(lane.x(start), zoomTop), QPointF(lane.x(end), zoomTop + zoomHeight)),
                zoomHeight / 2, ed_.ghost);
            start = drag->start;
            end = drag->end;
        }
        QRectF box(QPointF(lane.x(start), zoomTop + 2), QPointF(lane.x(end), zoomTop + zoomHeight - 2));
        PopoverStyle::roundedRect(painter, box, box.height() / 2, ed_.zoomFill, ed_.zoomBorder, zoom.selected ? 2 : 1);
        painter.setPen(ed_.zoomBorder);
        if (box.width() > 40)
            painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             zoom.pill.isAuto ? "AUTO" : "ZOOM");
    }
}

void EditorTimelineView::paintAudioRow(QPainter& painter, const std::vector<EditorTimelineState::Audio>& clips,
                                       QRectF row, bool isMusic) const {
    TimelineScale lane = scale();
    auto trim = audioTrim();
    auto moved = audioMove();
    for (const auto& audio : clips) {
        double start = audio.clip.start, end = audio.clip.end;
        if (trim && trim->id == audio.clip.id) (trim->leadingEdge ? start : end) = trim->time;
        if (moved && moved->id == audio.clip.id) {
            PopoverStyle::roundedRect(painter,
                                      QRectF(QPointF(lane.x(start), row.top()), QPointF(lane.x(end), row.bottom())),
                                      itemRadius, ed_.ghost);
            end += moved->start - start;
            start = moved->start;
        }
        QRectF box(QPointF(lane.x(start) + 1, row.top()), QPointF(lane.x(end) - 1, row.bottom()));
        QColor fill = audio.muted ? ed_.mutedFill : isMusic ? ed_.musicFill : ed_.audioFill;
        QColor border = audio.selected ? ed_.zoomBorder
                        : audio.muted  ? ed_.mutedBorder
                        : isMusic      ? ed_.musicBorder
                                       : ed_.audioBorder;
        PopoverStyle::roundedRect(painter, box, itemRadius, fill, border, audio.selected ? 2 : 1);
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
    bool addingHere = state_.addingAudioName && (state_.addingAudioRow == EditorViewModel::AudioRow::music) == isMusic;
    if (addingHere) {
        double end = 0;
        for (const auto& audio : clips) end = std::max(end, audio.clip.end);
        QRectF box(lane.x(end) + 2, row.top(), 140, row.height());
        PopoverStyle::roundedRect(painter, box, itemRadius, ed_.spanFill, isMusic ? ed_.musicBorder : ed_.audioBorder,
                                  1);
        painter.setFont(EditorType::meta());
        painter.setPen(palette_.text2);
        painter.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(painter.font())
                             .elidedText("Adding " + QString::fromStdString(*state_.addingAudioName) + "…",
                                         Qt::ElideMiddle, box.width() - 16));
    }
    if (!isMusic && state_.liveTake) {
        // The take being recorded grows on the voice row as its levels arrive.
        const auto& take = *state_.liveTake;
        QRectF box(QPointF(lane.x(take.start), row.top()), QPointF(lane.x(take.start + take.duration), row.bottom()));
        PopoverStyle::roundedRect(painter, box, itemRadius, ed_.audioFill, ed_.playheadHead, 1.5);
        if (!take.levels.empty() && box.width() > waveBarWidth) {
            int bars = int(box.width() / (waveBarWidth + waveBarGap));
            painter.setPen(Qt::NoPen);
            painter.setBrush(ed_.audioWave);
            // Each bar stands for its own stretch of the take's time.
            double perBar = take.duration / std::max(bars, 1);
            for (int i = 0; i < bars; ++i) {
                double level = take.peak(take.start + i * perBar, take.start + (i + 1) * perBar);
                double height = std::max(1.0, level * (box.height() - 12));
                painter.drawRect(QRectF(box.left() + i * (waveBarWidth + waveBarGap), box.center().y() - height / 2,
                                        waveBarWidth, height));
            }
        }
    }
}

void EditorTimelineView::paintPlayhead(QPainter& painter) const {
    double x = scale().x(state_.currentTime);
    if (hover_ && !gesture_ && !scrubbing_) {
        // Where a click would put the playhead.
        double hoverX = scale().x(hover_->time);
        painter.fillRect(QRectF(hoverX - 0.5, rulerTop, 1, height() - rulerTop), ed_.ghost);
    }
    painter.fillRect(QRectF(x - 1, rulerTop + 4, 2, height() - rulerTop - 4), ed_.playhead);
    QPainterPath head;
    head.addRoundedRect(QRectF(x - 6, rulerTop, 12, 12), 3, 3);
    painter.fillPath(head, ed_.playheadHead);
}

void EditorTimelineView::paintScrollBar(QPainter& painter) const {
    PopoverStyle::roundedRect(painter, scrollTrack(), scrollBarHeight / 2, ed_.trackLane);
    PopoverStyle::roundedRect(painter, scrollThumb(), scrollBarHeight / 2,
                              scrollDragStart_ ? palette_.text2 : palette_.text3);
}

} // namespace App
