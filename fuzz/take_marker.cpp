// The markers beside takes: a voiceover take's marker (its name and where its clip starts), read as the editor
// reads it, and a recording's in-progress marker (when it started, which process), read as recovery does. The
// first byte picks the marker; what the editor takes must write and read back the same.

#include "CaptureEngine/Movie/RecoveryService.h"
#include "Editor/Audio/VoiceoverTakeMarker.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string bytes = Fuzz::text(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        auto marker = Editor::VoiceoverTakeMarker::decoded(bytes);
        if (!marker) return 0;
        auto again = Editor::VoiceoverTakeMarker::decoded(marker->encoded());
        if (!again || again->name != marker->name || again->start != marker->start)
            Fuzz::fail("a voiceover take marker reads back otherwise");
        return 0;
    }
    try {
        auto marker = CaptureEngine::RecoveryService::Marker::decode(bytes);
        CaptureEngine::RecoveryService::Marker::decode(marker.encoded());
    } catch (const Platform::Error&) {
    }
    return 0;
}
