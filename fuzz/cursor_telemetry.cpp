// A take's cursor telemetry ("<base>.cursor.json"), read as the editor reads it, then turned into automatic zooms
// and a drawn pointer path as opening a project does. The first byte is the video's length in seconds.

#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"
#include "Editor/TimelineEdits/AutoZoomGenerator.h"
#include "Platform/files/CursorTelemetryFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const auto file = Fuzz::emptyFolder("take") / "screen.cursor.json";
    double seconds = data[0] / 4.0;
    Fuzz::writeFile(file, data + 1, size - 1);
    Platform::CursorTelemetryPayload payload;
    try {
        payload = Platform::readCursorTelemetry(file);
    } catch (const Platform::Error&) {
        return 0;
    }
    Editor::AutoZoomGenerator::generate(payload, seconds, Editor::TimelineZoomAnimationPreset::balanced);
    Editor::CursorTelemetryTrack track(payload, seconds);
    for (double at : {0.0, seconds / 3, seconds, seconds * 2}) {
        track.point(at, false, 0);
        track.point(at, true, 1.0);
        track.normalizedPointAtOrBefore(at);
    }
    return 0;
}
