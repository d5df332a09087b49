#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"

#include <algorithm>

namespace Editor {

std::vector<const VideoBackgroundCompositionInstruction*>
VideoBackgroundCompositionInstruction::candidates(double seconds) const {
    if (sourceInstructions.empty()) return {this};
    const VideoBackgroundCompositionInstruction* preferred = this;
    if (playPlan) {
        auto segment = playPlan->segment(seconds);
        if (segment && segment->source) {
            auto found = sourceInstructions.find(*segment->source);
            if (found != sourceInstructions.end() && found->second) preferred = found->second.get();
        }
    }
    std::vector<const VideoBackgroundCompositionInstruction*> ordered{this};
    for (const auto& [key, instruction] : sourceInstructions)
        if (instruction) ordered.push_back(instruction.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](auto* a, auto* b) { return a->fields().sourceTrackID < b->fields().sourceTrackID; });
    std::vector<const VideoBackgroundCompositionInstruction*> result{preferred};
    for (auto* instruction : ordered)
        if (instruction != preferred) result.push_back(instruction);
    return result;
}

} // namespace Editor
