#include "app/Editor/Model/EditorValueTypes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace App {

namespace {

const std::vector<std::pair<EditorInspectorTab, const char*>>& tabNames() {
    static const std::vector<std::pair<EditorInspectorTab, const char*>> names{
        {EditorInspectorTab::zoom, "zoom"},        {EditorInspectorTab::background, "background"},
        {EditorInspectorTab::cursor, "cursor"},    {EditorInspectorTab::facecam, "facecam"},
        {EditorInspectorTab::crop, "crop"},        {EditorInspectorTab::sound, "sound"},
        {EditorInspectorTab::captions, "captions"}};
    return names;
}

} // namespace

std::optional<EditorInspectorTab> editorInspectorTab(const std::string& raw) {
    for (const auto& [tab, name] : tabNames())
        if (raw == name) return tab;
    return std::nullopt;
}

std::string rawValue(EditorInspectorTab tab) {
    for (const auto& [each, name] : tabNames())
        if (each == tab) return name;
    return {};
}

int moveTarget(const std::vector<Editor::EditorClip>& clips, int moving, double by) {
    auto dragged = std::find_if(clips.begin(), clips.end(),
                                [moving](const Editor::EditorClip& clip) { return clip.index == moving; });
    if (dragged == clips.end()) return moving;
    const double newStart = dragged->start + by;
    const double newEnd = dragged->end + by;
    int before = 0;
    for (const auto& clip : clips) {
        if (clip.index == moving) continue;
        const double middle = (clip.start + clip.end) / 2;
        if (clip.index < moving ? middle < newStart : middle < newEnd) ++before;
    }
    return before;
}

double EditorLiveTake::peak(double from, double to) const {
    if (levels.empty() || std::isnan(from) || std::isnan(to)) return 0;
    const double last = static_cast<double>(levels.size() - 1);
    // Bucket numbers are clamped as doubles first, so a time far outside the take cannot overflow the index.
    auto bucket = [this](double time) { return std::trunc((time - start) * editorTakeLevelsPerSecond); };
    const double first = std::clamp(bucket(std::min(from, to)), 0.0, last);
    double end = bucket(std::max(from, to));
    end = end < 1 ? first : std::clamp(end, first, last);
    auto begin = levels.begin() + static_cast<long>(first);
    return *std::max_element(begin, levels.begin() + static_cast<long>(end) + 1);
}

} // namespace App
