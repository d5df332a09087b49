#include "app/Editor/Timeline/TimelineStandIns.h"

#include "app/Editor/Common/EditorTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace App {
namespace {

// New stand-ins each put in their place among the kept ones: more, and from the first new one on all are made anew.
constexpr std::size_t fewNew = 16;

// A named stand-in for one item, without pointer input: the timeline handles the pointer.
class ItemStandIn : public QWidget {
public:
    ItemStandIn(const TimelineStandIns::Item& item, QWidget* parent);

    bool selected() const { return selected_; }
    void setSelected(bool selected) {
        if (selected == selected_) return;
        selected_ = selected;
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

private:
    bool selected_;
};

// Qt reads a plain widget as neither selectable nor selected.
class ItemStandInReading : public QAccessibleWidget {
public:
    explicit ItemStandInReading(ItemStandIn* item) : QAccessibleWidget(item) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (!isValid()) return state;
        state.selectable = true;
        state.selected = static_cast<const ItemStandIn*>(widget())->selected();
        return state;
    }
};

QAccessibleInterface* itemStandInReading(const QString&, QObject* object) {
    auto* item = dynamic_cast<ItemStandIn*>(object);
    return item != nullptr ? new ItemStandInReading(item) : nullptr;
}

ItemStandIn::ItemStandIn(const TimelineStandIns::Item& item, QWidget* parent)
    : QWidget(parent), selected_(item.selected) {
    static const bool readingInstalled = [] {
        QAccessible::installFactory(itemStandInReading);
        return true;
    }();
    (void)readingInstalled;
    setObjectName(item.name);
    setAccessibleName(item.title);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

TimelineStandIns::TimelineStandIns(QWidget& owner) : owner_(owner), layer_(new QWidget(&owner)) {
    layer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The stand-ins draw nothing, and Qt paints a widget's children one level of recursion each: a paint over tens of
    // thousands of them overflowed the stack. With updates off the layer is left out of every paint.
    layer_->setUpdatesEnabled(false);
}

std::vector<TimelineStandIns::Item> TimelineStandIns::items(const EditorTimelineState& state) {
    std::vector<Item> items;
    for (const auto& clip : state.clips)
        items.push_back({QString("clip-%1").arg(clip.clip.index),
                         QString("Clip %1, %2 to %3")
                             .arg(clip.clip.index + 1)
                             .arg(editorTimeLabel(clip.clip.start), editorTimeLabel(clip.clip.end)),
                         clip.selected});
    for (std::size_t i = 0; i < state.zooms.size(); ++i)
        items.push_back({QString("zoom-%1").arg(i),
                         QString(state.zooms[i].pill.isAuto ? "Auto zoom %1" : "Zoom %1").arg(i + 1),
                         state.zooms[i].selected});
    for (std::size_t i = 0; i < state.voice.size(); ++i)
        items.push_back(
            {QString("voice-%1").arg(i), QString::fromStdString(state.voice[i].clip.name), state.voice[i].selected});
    for (std::size_t i = 0; i < state.music.size(); ++i)
        items.push_back(
            {QString("music-%1").arg(i), QString::fromStdString(state.music[i].clip.name), state.music[i].selected});
    return items;
}

void TimelineStandIns::rebuild(const TimelineLayout& layout) {
    auto items = TimelineStandIns::items(layout.state);
    QHash<QString, ItemStandIn*> kept;
    kept.reserve(qsizetype(items_.size()));
    for (std::size_t i = 0; i < items_.size(); ++i)
        kept.insert(items_[i].name, static_cast<ItemStandIn*>(standIns_[i]));
    // Names are the kind and place of an item, so the stand-ins kept stay in the items' order, and a new one goes
    // before the next: a screen reader walks them in the timeline's order. A few new ones are each put in place; from
    // the first of many on, every stand-in is made anew in order (and while the layer is hidden, so that they show
    // in one pass with it rather than each on its own).
    std::size_t firstNew = items.size();
    std::size_t newCount = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (kept.contains(items[i].name)) continue;
        firstNew = std::min(firstNew, i);
        ++newCount;
    }
    const std::size_t remakeFrom = newCount > fewNew ? firstNew : items.size();
    const bool hidden = items.size() - remakeFrom > std::size_t(kept.size());
    if (hidden) layer_->hide();
    std::vector<QWidget*> standIns;
    standIns.reserve(items.size());
    std::vector<std::size_t> made;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        ItemStandIn* standIn = i < remakeFrom ? kept.take(item.name) : nullptr;
        if (standIn == nullptr) {
            standIn = new ItemStandIn(item, layer_);
            made.push_back(i);
        } else {
            if (standIn->accessibleName() != item.title) standIn->setAccessibleName(item.title);
            standIn->setSelected(item.selected);
        }
        standIns.push_back(standIn);
    }
    for (ItemStandIn* gone : std::as_const(kept)) delete gone;
    // A few new ones among kept ones, from the last on, so that the one each goes before is already in its place.
    if (remakeFrom == items.size())
        for (auto i = made.rbegin(); i != made.rend(); ++i)
            if (*i + 1 < standIns.size()) standIns[*i]->stackUnder(standIns[*i + 1]);
    made_ += made.size();
    items_ = std::move(items);
    standIns_ = std::move(standIns);
    place(layout);
    if (hidden) {
        layer_->show();
    } else {
        for (std::size_t i : made) standIns_[i]->show();
    }
}

void TimelineStandIns::place(const TimelineLayout& layout) {
    const EditorTimelineState& state = layout.state;
    layer_->setGeometry(owner_.rect());
    TimelineScale lane = layout.scale();
    // The stand-ins follow the order `items` gives them: clips, zooms, voice, music.
    auto next = standIns_.begin();
    auto put = [&](double start, double end, const std::optional<QRectF>& row) {
        if (next == standIns_.end()) return;
        QWidget* standIn = *next++;
        if (!row) return;
        const QRect place = QRectF(QPointF(lane.x(start), row->top()), QPointF(lane.x(end), row->bottom()))
                                .intersected(*row)
                                .toAlignedRect();
        if (standIn->geometry() != place) standIn->setGeometry(place);
    };
    for (const auto& clip : state.clips) put(clip.clip.start, clip.clip.end, layout.videoRow());
    for (const auto& zoom : state.zooms) put(zoom.pill.start, zoom.pill.end, layout.zoomRow());
    const auto voiceRow = layout.voiceRow();
    for (const auto& voice : state.voice) put(voice.clip.start, voice.clip.end, voiceRow);
    const auto musicRow = layout.musicRow();
    for (const auto& music : state.music) put(music.clip.start, music.clip.end, musicRow);
}

} // namespace App
