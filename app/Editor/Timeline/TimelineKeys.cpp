#include "app/Editor/Timeline/TimelineKeys.h"

#include "app/Editor/Common/EditorTheme.h"

#include <array>
#include <utility>
#include <vector>

namespace App {
namespace {

using Item = TimelineKeys::Item;
using Row = TimelineKeys::Row;

constexpr std::array rows{Row::video, Row::zoom, Row::voice, Row::music};

std::size_t rowSize(const EditorTimelineState& state, Row row) {
    switch (row) {
    case Row::video:
        return state.clips.size();
    case Row::zoom:
        return state.zooms.size();
    case Row::voice:
        return state.voice.size();
    case Row::music:
        return state.music.size();
    }
    return 0;
}

bool selected(const EditorTimelineState& state, Item item) {
    switch (item.row) {
    case Row::video:
        return state.clips[item.slot].selected;
    case Row::zoom:
        return state.zooms[item.slot].selected;
    case Row::voice:
        return state.voice[item.slot].selected;
    case Row::music:
        return state.music[item.slot].selected;
    }
    return false;
}

std::vector<Item> selection(const EditorTimelineState& state) {
    std::vector<Item> items;
    for (Row row : rows)
        for (std::size_t slot = 0; slot < rowSize(state, row); ++slot)
            if (selected(state, {row, slot})) items.push_back({row, slot});
    return items;
}

// The items of `row` under `time`: each spans from its start up to its end, and where none does, what ends there
// (a playhead parked at the end of the last clip selects that clip).
std::vector<Item> under(const EditorTimelineState& state, Row row, double time) {
    std::vector<Item> inside;
    std::vector<Item> ending;
    for (std::size_t slot = 0; slot < rowSize(state, row); ++slot) {
        const Item item{row, slot};
        const double start = TimelineKeys::start(state, item);
        const double end = TimelineKeys::end(state, item);
        if (start <= time && time < end) inside.push_back(item);
        if (time == end) ending.push_back(item);
    }
    return inside.empty() ? ending : inside;
}

QString itemName(const EditorTimelineState& state, Item item) {
    switch (item.row) {
    case Row::video:
        return QString("Clip %1").arg(state.clips[item.slot].clip.index + 1);
    case Row::zoom:
        return QString(state.zooms[item.slot].pill.isAuto ? "Auto zoom %1" : "Zoom %1").arg(item.slot + 1);
    case Row::voice:
        return QString("Voice clip %1").arg(QString::fromStdString(state.voice[item.slot].clip.name));
    case Row::music:
        return QString("Music clip %1").arg(QString::fromStdString(state.music[item.slot].clip.name));
    }
    return {};
}

// Where an item starts and ends on the timeline, as its row keeps it.
std::pair<double, double> span(const EditorTimelineState& state, Item item) {
    switch (item.row) {
    case Row::video:
        return {state.clips[item.slot].clip.start, state.clips[item.slot].clip.end};
    case Row::zoom:
        return {state.zooms[item.slot].pill.start, state.zooms[item.slot].pill.end};
    case Row::voice:
        return {state.voice[item.slot].clip.start, state.voice[item.slot].clip.end};
    case Row::music:
        return {state.music[item.slot].clip.start, state.music[item.slot].clip.end};
    }
    return {0, 0};
}

} // namespace

double TimelineKeys::start(const EditorTimelineState& state, Item item) { return span(state, item).first; }

double TimelineKeys::end(const EditorTimelineState& state, Item item) { return span(state, item).second; }

std::optional<Item> TimelineKeys::underPlayhead(const EditorTimelineState& state) {
    std::vector<Item> found;
    for (Row row : rows)
        for (Item item : under(state, row, state.currentTime)) found.push_back(item);
    if (found.empty()) return std::nullopt;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (selected(state, found[i])) return found[(i + 1) % found.size()];
    return found.front();
}

std::optional<Item> TimelineKeys::beside(const EditorTimelineState& state, bool forward) {
    const auto chosen = selection(state);
    if (chosen.empty()) return underPlayhead(state);
    const Item from = chosen.front();
    // The nearest start on the chosen side; items starting together go by their place in the list.
    auto before = [&](Item a, Item b) {
        return start(state, a) < start(state, b) || (start(state, a) == start(state, b) && a.slot < b.slot);
    };
    std::optional<Item> best;
    for (std::size_t slot = 0; slot < rowSize(state, from.row); ++slot) {
        const Item item{from.row, slot};
        if (item == from) continue;
        const bool onSide = forward ? before(from, item) : before(item, from);
        if (!onSide) continue;
        if (!best || (forward ? before(item, *best) : before(*best, item))) best = item;
    }
    return best;
}

QString TimelineKeys::description(const EditorTimelineState& state) {
    const auto chosen = selection(state);
    if (chosen.empty()) return {};
    if (chosen.size() > 1) return QString("%1 items selected").arg(chosen.size());
    const Item item = chosen.front();
    const double from = start(state, item);
    const double length = end(state, item) - from;
    return QString("%1 selected, starts at %2, %3 seconds long")
        .arg(itemName(state, item), editorPreciseTimeLabel(from), QString::number(length, 'f', 1));
}

} // namespace App
