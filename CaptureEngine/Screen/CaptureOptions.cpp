#include "CaptureEngine/Screen/CaptureOptions.h"

#include <algorithm>

namespace CaptureEngine {

int CaptureOptions::effectiveFrameRate() const { return frameRate ? std::max(*frameRate, 1) : defaultFrameRate; }

std::filesystem::path CaptureOptions::companion(const std::string& extension) const {
    std::filesystem::path base = outputURL;
    base.replace_extension();
    return base.string() + "." + extension;
}

} // namespace CaptureEngine
