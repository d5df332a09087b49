#pragma once

// What the timeline's keys choose, read from one `EditorTimelineState`: a click selects what lies under the pointer,
// and from the keyboard Return selects what lies under the playhead, while Alt with an arrow goes along a row. With
// these, the edits that act on the selection (split, speed, delete, the zoom's controls) are in reach of someone
// without a pointer. Also the words a screen reader says for the selection.
//
// Pure; any thread.

#include "app/Editor/Timeline/EditorTimelineState.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace App {

struct TimelineKeys {
    enum class Row { video, zoom, voice, music };
    // An item of the state: its row, and its place in that row's list.
    struct Item {
        Row row = Row::video;
        std::size_t slot = 0;
        friend bool operator==(const Item&, const Item&) = default;
    };

    // Among the items under the playhead, in the rows' order from the video row down, the one after the first
    // selected of them (again the first after the last): Return pressed again goes down through the rows there.
    static std::optional<Item> underPlayhead(const EditorTimelineState& state);
    // The item that starts next (`forward`) or before, in the row of the first selected item; with nothing selected,
    // what `underPlayhead` gives. None past either end.
    static std::optional<Item> beside(const EditorTimelineState& state, bool forward);

    static double start(const EditorTimelineState& state, Item item);
    static double end(const EditorTimelineState& state, Item item);

    // The selection as a screen reader says it: one item by its kind and name, its start and its length; several
    // by their count; nothing selected as an empty text.
    static QString description(const EditorTimelineState& state);
};

} // namespace App
