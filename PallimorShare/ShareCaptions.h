#pragma once

// The captions file of a share (WebVTT) and its language code ("en-US").

#include <filesystem>
#include <string>

namespace PallimorShare {

struct ShareCaptions {
    std::filesystem::path fileURL;
    std::string language;

    bool operator==(const ShareCaptions&) const = default;
};

} // namespace PallimorShare
