#include "Editor/Media/VideoComposition.h"

namespace Editor {

std::shared_ptr<const VideoCompositionInstruction> VideoComposition::instruction(Platform::MediaTime time) const {
    for (const auto& candidate : instructions) {
        auto range = candidate->timeRange();
        if (time >= range.start && time < range.start + range.duration) return candidate;
    }
    // The last frame of a composition sits at its very end; it still belongs to the last instruction.
    if (!instructions.empty()) {
        auto range = instructions.back()->timeRange();
        if (time == range.start + range.duration && range.duration > Platform::MediaTime::zero())
            return instructions.back();
    }
    return nullptr;
}

} // namespace Editor
