// The project store's "index.json", read as the library reads it, then written back as the store does after any
// change: what was listed must still be listed.

#include "Editor/Project/ProjectIndex.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto folder = Fuzz::emptyFolder("store");
    Fuzz::writeFile(folder / Editor::ProjectIndex::fileName, data, size);
    auto index = Editor::ProjectIndex::read(folder);
    try {
        index.write();
    } catch (const std::exception& error) {
        Fuzz::fail(std::string("an index that reads does not write: ") + error.what());
    }
    auto again = Editor::ProjectIndex::read(folder);
    if (again.summaries().size() != index.summaries().size()) Fuzz::fail("a written index lists other entries");
    return 0;
}
