#pragma once

// The editor timeline's items as a screen reader finds them: the objects after the timeline's controls, which no
// widget stands behind.

#include "app/Editor/Timeline/EditorTimelineView.h"

#include <QAccessible>
#include <QRectF>
#include <QString>

#include <stdexcept>

#include <vector>

namespace TestSupport {

inline std::vector<QAccessibleInterface*> timelineItemReadings(App::EditorTimelineView& view) {
    QAccessibleInterface* timeline = QAccessible::queryAccessibleInterface(&view);
    std::vector<QAccessibleInterface*> items;
    for (int i = 0; i < timeline->childCount(); ++i)
        if (QAccessibleInterface* child = timeline->child(i); child && !child->object()) items.push_back(child);
    return items;
}

// An item by the start of its accessible name ("Clip 2,"); none when no item's name starts so.
inline QAccessibleInterface* timelineItemReading(App::EditorTimelineView& view, const QString& titleStart) {
    for (QAccessibleInterface* item : timelineItemReadings(view))
        if (item->text(QAccessible::Name).startsWith(titleStart)) return item;
    return nullptr;
}

// Where that item is drawn, in the timeline's own coordinates; throws when no item's name starts so.
inline QRectF timelineItemPlace(App::EditorTimelineView& view, const QString& titleStart) {
    QAccessibleInterface* item = timelineItemReading(view, titleStart);
    if (!item) throw std::runtime_error("no timeline item named " + titleStart.toStdString());
    const QRect place = item->rect();
    return QRectF(view.mapFromGlobal(place.topLeft()), place.size());
}

} // namespace TestSupport
