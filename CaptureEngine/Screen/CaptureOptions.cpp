#include "CaptureEngine/Screen/CaptureOptions.h"

#include "Platform/files/TakeCompanions.h"

#include <algorithm>

namespace CaptureEngine {

int CaptureOptions::effectiveFrameRate() const { return frameRate ? std::max(*frameRate, 1) : defaultFrameRate; }

std::filesystem::path CaptureOptions::facecamURL() const {
    return Platform::TakeCompanions::beside(outputURL, Platform::takeCompanions.facecam);
}

std::filesystem::path CaptureOptions::cursorTelemetryURL() const {
    return Platform::TakeCompanions::beside(outputURL, Platform::takeCompanions.cursorTelemetry);
}

} // namespace CaptureEngine
