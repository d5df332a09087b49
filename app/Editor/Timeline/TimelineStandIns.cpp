#include "app/Editor/Timeline/TimelineStandIns.h"

#include "app/Editor/Common/EditorTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include <algorithm>

namespace App {
namespace {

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
    // The playhead moves the state many times a second: the stand-ins are made again only when the items are
    // others, and otherwise keep their widgets (and an assistive reader's place among them).
    auto items = TimelineStandIns::items(layout.state);
    const bool sameItems = std::equal(items.begin(), items.end(), items_.begin(), items_.end(),
                                      [](const Item& a, const Item& b) { return a.name == b.name; });
    if (sameItems) {
        for (const Item& item : items) {
            auto* standIn = layer_->findChild<ItemStandIn*>(item.name, Qt::FindDirectChildrenOnly);
            if (standIn == nullptr) continue;
            if (standIn->accessibleName() != item.title) standIn->setAccessibleName(item.title);
            standIn->setSelected(item.selected);
        }
    } else {
        for (QWidget* child : layer_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
        for (const Item& item : items) new ItemStandIn(item, layer_);
    }
    items_ = std::move(items);
    place(layout);
    if (!sameItems)
        for (QWidget* child : layer_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
}

void TimelineStandIns::place(const TimelineLayout& layout) {
    const EditorTimelineState& state = layout.state;
    layer_->setGeometry(owner_.rect());
    TimelineScale lane = layout.scale();
    auto put = [&](const QString& name, double start, double end, const QRectF& row) {
        if (auto* item = layer_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            item->setGeometry(QRectF(QPointF(lane.x(start), row.top()), QPointF(lane.x(end), row.bottom()))
                                  .intersected(row)
                                  .toAlignedRect());
    };
    for (const auto& clip : state.clips)
        put(QString("clip-%1").arg(clip.clip.index), clip.clip.start, clip.clip.end, layout.videoRow());
    for (std::size_t i = 0; i < state.zooms.size(); ++i)
        put(QString("zoom-%1").arg(i), state.zooms[i].pill.start, state.zooms[i].pill.end, layout.zoomRow());
    if (auto row = layout.voiceRow())
        for (std::size_t i = 0; i < state.voice.size(); ++i)
            put(QString("voice-%1").arg(i), state.voice[i].clip.start, state.voice[i].clip.end, *row);
    if (auto row = layout.musicRow())
        for (std::size_t i = 0; i < state.music.size(); ++i)
            put(QString("music-%1").arg(i), state.music[i].clip.start, state.music[i].clip.end, *row);
}

} // namespace App
