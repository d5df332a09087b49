// The transcript cache beside a recording, read as captioning reads it before transcribing again. A transcript
// that reads must write and read back the same.

#include "Editor/Captions/TranscriptCache.h"
#include "Editor/Timeline/TimelineCaptions.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto folder = Fuzz::emptyFolder("captions");
    Editor::CaptionTarget target;
    target.source = "primary";
    target.url = folder / "screen.mp4";
    target.name = "screen";
    target.cache = folder / "screen.transcript.json";
    Fuzz::writeFile(target.cache, data, size);
    auto transcript = Editor::TranscriptCache::read(target);
    if (!transcript) return 0;
    try {
        Editor::TranscriptCache::write(target, *transcript);
    } catch (const std::exception& error) {
        Fuzz::fail(std::string("a cached transcript that reads does not write: ") + error.what());
    }
    if (Editor::TranscriptCache::read(target) != transcript) Fuzz::fail("a written transcript reads back otherwise");
    return 0;
}
