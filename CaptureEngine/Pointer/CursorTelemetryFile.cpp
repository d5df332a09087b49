#include "CaptureEngine/Pointer/CursorTelemetryFile.h"

#include "Platform/files/CursorTelemetryFiles.h"

#include <exception>

namespace CaptureEngine {

CursorTelemetryFileResult writeCursorTelemetryFile(const CursorTelemetryRecorder& recorder,
                                                   const SessionStartTime& sessionStartTime,
                                                   const std::filesystem::path& outputPath) {
    CursorTelemetryFileResult result;
    const Platform::MediaTime videoStart = sessionStartTime ? sessionStartTime() : Platform::MediaTime::invalid();
    if (!videoStart.isValid()) {
        result.warning = "no video frames captured — cursor telemetry not written";
        return result;
    }
    const auto path = Platform::cursorTelemetryPath(outputPath);
    try {
        recorder.writeFile(videoStart, path);
    } catch (const std::exception& error) {
        result.warning = std::string("cursor telemetry write failed: ") + error.what();
        return result;
    }
    result.cursorTelemetry = path;
    result.clickDiagnostics = recorder.clickDiagnostics();
    return result;
}

} // namespace CaptureEngine
