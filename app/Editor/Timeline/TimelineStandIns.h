#pragma once

// A named child without pointer input for every clip, zoom region and audio clip of the editor's timeline, placed
// over the item, so keyboard focus, screen readers and tests find it by name; the pointer is handled by the timeline
// itself. The children are made again only when the items are others: the playhead's many moves a second keep them
// (and a screen reader's place among them), and only their names follow.
//
// GUI thread only.

#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace App {

class TimelineStandIns {
public:
    // The stand-ins are children of a layer over all of `owner`, made here.
    explicit TimelineStandIns(QWidget& owner);

    // Follows the items of `layout`'s state, then places them.
    void rebuild(const TimelineLayout& layout);
    void place(const TimelineLayout& layout);

    // Each item's stand-in: its object name and its accessible name.
    static std::vector<std::pair<QString, QString>> titles(const EditorTimelineState& state);

private:
    QWidget& owner_;
    QWidget* items_ = nullptr; // the named children, one per item
    std::vector<std::pair<QString, QString>> titles_;
};

} // namespace App
