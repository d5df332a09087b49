#pragma once

// What a screen reader finds of every clip, zoom region and audio clip of the editor's timeline: an accessible
// object per item, read as the timeline widget's child after its controls (Qt reads the widget so once it has
// stand-ins), named as the item ("Clip 2, 0:02 to 0:04"), placed over it, and read as selectable and as selected while
// the item is. The pointer and the keys are the timeline's own.
//
// The objects are made only as a reader asks for them, and no widget stands behind them: a crafted timeline of tens of
// thousands of items cost as many widgets, made, placed and walked by the focus chain at every update. An object is
// kept for as long as an item has its kind and number, so a reader keeps its place while the timeline changes around
// it; a kept object whose item's title or selection changes says so.
//
// GUI thread only.

#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QAccessibleInterface;
class QWidget;

namespace App {

class TimelineStandIns {
public:
    enum class Kind { clip, zoom, voice, music };

    // `layout` gives the timeline's layout as it is now: its state, the lane's scale and the rows.
    TimelineStandIns(QWidget& owner, std::function<TimelineLayout()> layout);
    ~TimelineStandIns();
    TimelineStandIns(const TimelineStandIns&) = delete;
    TimelineStandIns& operator=(const TimelineStandIns&) = delete;

    // Follows the items of the layout's state: the objects of items that are gone go, the kept ones say what changed.
    void rebuild();

    // The items in the timeline's order: clips, zooms, voice, music.
    std::size_t count() const;
    // The object of the item at `position` (below `count()`), made when first asked for.
    QAccessibleInterface* reading(std::size_t position) const;
    std::optional<std::size_t> positionOf(const QAccessibleInterface* reading) const;
    // The topmost item under a point on the screen.
    std::optional<std::size_t> positionAt(QPoint global) const;

    QString title(std::size_t position) const;
    bool selected(std::size_t position) const;
    // Where the item is drawn, on the screen; empty where its row is not shown.
    QRect place(std::size_t position) const;
    QWidget& owner() const { return owner_; }

    // The objects made so far: made again only for items of new kinds and numbers.
    std::size_t made() const { return made_; }

private:
    class ItemReading;
    struct Key {
        Kind kind;
        std::size_t number;
        bool operator==(const Key&) const = default;
    };
    friend std::size_t qHash(const Key& key, std::size_t seed) { return qHashMulti(seed, int(key.kind), key.number); }

    const EditorTimelineState& state() const;
    // The item at `position` as its kind and its place on its row; `key` numbers a clip as the clip's own number.
    std::optional<Key> locate(std::size_t position) const;
    std::optional<Key> key(std::size_t position) const;
    std::optional<std::size_t> positionOf(const Key& key) const;

    QWidget& owner_;
    std::function<TimelineLayout()> layout_;
    mutable QHash<Key, ItemReading*> readings_; // made as a reader asks
    mutable std::size_t made_ = 0;
};

} // namespace App
