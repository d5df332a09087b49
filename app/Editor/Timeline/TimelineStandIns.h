#pragma once

// A named child without pointer input for every clip, zoom region and audio clip of the editor's timeline, placed
// over the item, so keyboard focus, screen readers and tests find it by name; the pointer is handled by the timeline
// itself. A screen reader reads each as selectable, and as selected while the item is. Each stand-in is kept under its
// item's name for as long as an item has that name: a state with other items makes stand-ins only for the names that
// are new and removes those that are gone, and the others keep their widgets (and a screen reader's place among them)
// while their titles, selection and places follow. The stand-ins are held in the items' order, so an update walks the
// items once and never searches the children: a timeline of a hundred thousand clips updates in one pass.
//
// GUI thread only.

#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <QString>

#include <cstddef>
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

    // The stand-ins made so far: made again only for items of new names.
    std::size_t made() const { return made_; }

private:
    QWidget& owner_;
    QWidget* layer_ = nullptr; // the named children, one per item
    std::vector<Item> items_;
    std::vector<QWidget*> standIns_; // the stand-in of each of `items_`, in their order
    std::size_t made_ = 0;
};

} // namespace App
