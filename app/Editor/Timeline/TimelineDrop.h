#pragma once

// A file dragged over the editor's timeline and dropped on it. Only one local file is taken. The row under the
// pointer is the target the timeline marks; a dropped file is added by its kind: a video file to the video row, an
// audio file to the voice row, or to the music row when dropped there; any other file, and an address that names no
// file the system can open as named (a "%00" in it), is refused with a message.
// The kind is read from the file's name only: the import opens and checks it.
//
// Holds no widget; it ends in the timeline's actions. GUI thread only.

#include "app/Editor/Timeline/EditorTimelineActions.h"
#include "app/Editor/Timeline/TimelineLayout.h"

#include <filesystem>
#include <optional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace App {

class TimelineDrop {
public:
    // `actions` must outlive the drop.
    explicit TimelineDrop(const EditorTimelineActions& actions) : actions_(actions) {}

    // Each returns whether the timeline must be drawn again.
    bool enter(const EditorTimelineState& state, QDragEnterEvent& event);
    bool move(const TimelineLayout& layout, QDragMoveEvent& event);
    void leave();
    void drop(const TimelineLayout& layout, QDropEvent& event);

    // A file is being dragged over the timeline.
    bool dragging() const { return dragging_; }
    // The row the file would land on, once the pointer has moved over the timeline.
    std::optional<EditorTimelineActions::DropRow> row() const { return row_; }

    // The one local file the drag carries.
    static std::optional<std::filesystem::path> droppedFile(const QMimeData* mime);

private:
    const EditorTimelineActions& actions_;
    bool dragging_ = false;
    std::optional<EditorTimelineActions::DropRow> row_;
};

} // namespace App
