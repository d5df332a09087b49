#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"

#include <algorithm>
#include <cmath>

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

std::shared_ptr<const VideoBackgroundCompositionInstruction>
VideoBackgroundCompositionInstruction::resized(Size renderSize, QSize picturePixels) const {
    const Size& own = fields_.renderSize;
    double scaleX = own.width > 0 ? renderSize.width / own.width : 1;
    double scaleY = own.height > 0 ? renderSize.height / own.height : 1;
    double scale = std::min(scaleX, scaleY);
    auto copy = [&](const VideoBackgroundCompositionInstruction& from, Size size) {
        Fields fields = from.fields_;
        fields.renderSize = size;
        if (std::isfinite(scale) && scale > 0) fields.pixelScale *= scale;
        fields.picturePixels = QSize();
        return std::make_shared<VideoBackgroundCompositionInstruction>(std::move(fields));
    };
    auto result = copy(*this, renderSize);
    result->fields_.picturePixels = picturePixels;
    for (const auto& [key, instruction] : sourceInstructions) {
        if (!instruction) continue;
        const Size& theirs = instruction->fields_.renderSize;
        bool same = theirs == own;
        result->sourceInstructions[key] =
            copy(*instruction, same ? renderSize : Size{theirs.width * scaleX, theirs.height * scaleY});
    }
    result->playPlan = playPlan;
    result->captions = captions;
    return result;
}

} // namespace Editor
