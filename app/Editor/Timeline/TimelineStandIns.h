#pragma once

// A named child without pointer input for every clip, zoom region and audio clip of the editor's timeline, placed
// over the item, so keyboard focus, screen readers and tests find it by name; the pointer is handled by the timeline
// itself. A screen reader reads each as selectable, and as selected while the item is. The children are made again
// only when the items are others: the playhead's many moves a second keep them (and a screen reader's place among
// them), and only their names and selection follow.
//
// GUI thread only.

#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <QString>

#include <vector>

class QWidget;

namespace App {

class TimelineStandIns {
public:
    // One item's stand-in: its object name, its accessible name and whether the item is selected.
    struct Item {
        QString name;
        QString title;
        bool selected = false;
    };

    // The stand-ins are children of a layer over all of `owner`, made here.
    explicit TimelineStandIns(QWidget& owner);

    // Follows the items of `layout`'s state, then places them.
    void rebuild(const TimelineLayout& layout);
    void place(const TimelineLayout& layout);

    static std::vector<Item> items(const EditorTimelineState& state);

private:
    QWidget& owner_;
    QWidget* layer_ = nullptr; // the named children, one per item
    std::vector<Item> items_;
};

} // namespace App
