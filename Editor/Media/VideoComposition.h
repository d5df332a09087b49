#pragma once

// How the frames of a composition become output frames: the compositor that draws them, the frame size and rate,
// the instructions over time and the colour tags written with the frames. Shared by the preview, single frames and
// export, so that all three show the same picture.

#include "Editor/Compositor/VideoCompositionRequest.h"
#include "Editor/Foundation/Geometry.h"
#include "Platform/foundation/MediaTime.h"

#include <memory>
#include <string>
#include <vector>

namespace Editor {

class VideoBackgroundCompositor;

struct VideoComposition {
    // Draws every output frame. Shared: one compositor keeps its caches across the frames of a walk.
    std::shared_ptr<VideoBackgroundCompositor> compositor;
    Size renderSize;
    Platform::MediaTime frameDuration = Platform::MediaTime(1, 30);
    // Ordered by start time and not overlapping; a time that none covers has no frame.
    std::vector<std::shared_ptr<const VideoCompositionInstruction>> instructions;
    // The pipeline stays sRGB, whose primaries and transfer are BT.709's; tagging anything wider would shift colours
    // in players that manage colour.
    std::string colorPrimaries = "ITU_R_709_2";
    std::string transferFunction = "ITU_R_709_2";
    std::string yCbCrMatrix = "ITU_R_709_2";

    // The instruction covering `time`, or null.
    std::shared_ptr<const VideoCompositionInstruction> instruction(Platform::MediaTime time) const;
};

} // namespace Editor
