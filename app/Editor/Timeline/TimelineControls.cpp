#include "app/Editor/Timeline/TimelineControls.h"

#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Model/TimelineViewport.h"
#include "app/Editor/Timeline/TimelineMenus.h"
#include "app/Editor/Timeline/TimelineZoomControls.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace App {
namespace {

// A small text button of the timeline's header.
class TimelineHeaderButton : public QAbstractButton {
public:
    TimelineHeaderButton(const QString& title, const QString& name, const PMPalette& palette, QWidget* parent)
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
        painter.setPen(isEnabled() ? palette_.text : palette_.faint);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, palette_.text);
    }

private:
    const PMPalette& palette_;
};

// Over a clip's speed badge, which the timeline draws beneath it: a click offers the clip's speeds.
class TimelineSpeedBadge : public QAbstractButton {
public:
    TimelineSpeedBadge(const PMPalette& palette, QWidget* parent) : QAbstractButton(parent), palette_(palette) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // Only the focus ring: the badge itself is the timeline's drawing.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, palette_.text);
    }

private:
    const PMPalette& palette_;
};

// A small "+" beside a row's tag.
EditorButton* timelineRowAddButton(const QString& name, const QString& hint, const PMPalette& palette,
                                   QWidget* parent) {
    EditorButtonLook look = EditorButtonLook::icon("plus", 10, palette.text2, 18);
    look.radius = 5;
    look.line = palette.ctrlBorder;
    auto* button = new EditorButton(QString(), look, {}, parent);
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setHint(hint);
    return button;
}

} // namespace

TimelineControls::TimelineControls(QWidget& owner, TimelineMenus& menus, std::function<void(double zoom)> setZoom,
                                   std::function<void(std::size_t clip, const QWidget& badge)> badgeClicked,
                                   const PMPalette& palette)
    : owner_(owner), badgeClicked_(std::move(badgeClicked)), palette_(palette) {
    using Row = EditorTimelineActions::DropRow;
    const int left = int(TimelineLayout::laneLeft);
    addClip_ = new TimelineHeaderButton("Add clip", "addClip", palette, &owner);
    addClip_->move(left, 6);
    QObject::connect(addClip_, &QAbstractButton::clicked, &owner,
                     [&menus, button = addClip_] { menus.showAddMenu(Row::video, button); });
    addAudio_ = new TimelineHeaderButton("Add audio", "addAudio", palette, &owner);
    addAudio_->move(addClip_->geometry().right() + 8, 6);
    QObject::connect(addAudio_, &QAbstractButton::clicked, &owner,
                     [&menus, button = addAudio_] { menus.showAddAudioMenu(*button); });
    zoomControls_ = new TimelineZoomControls(std::move(setZoom), palette, &owner);
    addVoice_ = timelineRowAddButton("Add to the voice row", "Add a voiceover or an audio file", palette, &owner);
    QObject::connect(addVoice_, &QAbstractButton::clicked, &owner,
                     [&menus, button = addVoice_] { menus.showAddMenu(Row::voice, button); });
    addMusic_ = timelineRowAddButton("Add to the music row", "Add a song", palette, &owner);
    QObject::connect(addMusic_, &QAbstractButton::clicked, &owner,
                     [&menus, button = addMusic_] { menus.showAddMenu(Row::music, button); });
}

void TimelineControls::layout(const TimelineLayout& layout) {
    const EditorTimelineState& state = layout.state;
    addClip_->setEnabled(state.ready);
    addAudio_->setEnabled(state.ready);
    zoomControls_->move(int(layout.size.width() - TimelineLayout::laneRightMargin - zoomControls_->width()), 6);
    zoomControls_->showZoom(state.zoom, TimelineViewport::largestZoom(state.length), state.ready);
    layoutBadges(layout);
    for (auto [button, row] : {std::pair{addVoice_, layout.voiceRow()}, std::pair{addMusic_, layout.musicRow()}}) {
        button->setVisible(row.has_value());
        button->setEnabled(state.ready);
        if (!row) continue;
        const double tagWidth = QFontMetricsF(EditorType::laneTag()).horizontalAdvance("MUSIC");
        button->move(int(std::min(12 + tagWidth + 4, TimelineLayout::laneLeft - 22)), int(row->center().y() - 9));
    }
}

void TimelineControls::layoutBadges(const TimelineLayout& layout) {
    const EditorTimelineState& state = layout.state;
    const QRectF visible(TimelineLayout::laneLeft, TimelineLayout::videoTop, layout.scale().laneWidth,
                         TimelineLayout::videoHeight);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < state.clips.size() && state.ready; ++i) {
        const auto& clip = state.clips[i];
        // Only a clip at another speed has a badge, and only one that reaches the lane can show it whole.
        if (std::abs(clip.clip.speed - 1) <= 1e-9) continue;
        const QRectF place = layout.clipRect(clip);
        if (!(place.right() >= visible.left() && place.left() <= visible.right())) continue;
        auto box = layout.badgeRect(clip);
        if (!box || !visible.contains(*box)) continue;
        if (shown == speedBadges_.size()) {
            auto* badge = new TimelineSpeedBadge(palette_, &owner_);
            // A press through a screen reader lands a moment later, when the badge may have gone from the list.
            QObject::connect(badge, &QAbstractButton::clicked, &owner_, [this, badge] {
                const auto kept = std::find_if(speedBadges_.begin(), speedBadges_.end(),
                                               [badge](const SpeedBadge& at) { return at.button == badge; });
                if (kept != speedBadges_.end()) badgeClicked_(kept->clip, *badge);
            });
            HoverHint::attach(badge, QStringLiteral("Change this clip's speed"));
            speedBadges_.push_back({badge, i});
        }
        SpeedBadge& badge = speedBadges_[shown++];
        badge.clip = i;
        badge.button->setGeometry(box->toAlignedRect());
        badge.button->setObjectName(QString("speedBadge-%1").arg(clip.clip.index));
        badge.button->setAccessibleName(
            QString("Clip %1 speed %2").arg(clip.clip.index + 1).arg(TimelineLayout::speedLabel(clip.clip.speed)));
        badge.button->setVisible(true);
        badge.button->raise();
    }
    // A hidden button would still be read, and reached, as a badge no clip has any more (after an undo, say). Hidden
    // first, so that the focus it may hold moves on to the next control; taken down later, since a key the button
    // passed on may be what changed the state.
    while (speedBadges_.size() > shown) {
        speedBadges_.back().button->hide();
        speedBadges_.back().button->deleteLater();
        speedBadges_.pop_back();
    }
}

} // namespace App
