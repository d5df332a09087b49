#include "app/Editor/Model/EditorValueTypes.h"

#include <algorithm>

namespace App {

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

} // namespace App
