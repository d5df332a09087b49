#pragma once

// The voice and music rows as an item of their own, which the editor plays beside the video so these rows keep
// sounding after the video's end.

#include "Platform/media/composition/Asset.h"
#include "Platform/media/player/PlayerItem.h"

#include <memory>
#include <vector>

namespace Editor {

struct AudioTrackPlayback {
    Platform::PlayerItem item; // an audio-only composition with its mix
    // The files the composition reads; keep them as long as the item plays.
    std::vector<std::shared_ptr<const Platform::Asset>> assets;
};

} // namespace Editor
