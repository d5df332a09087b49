// A bundle's project JSON ("project.json"), imported as a bundle import does. A manifest the import takes must
// leave a project that reads back from the store.

#include "Editor/Project/ProjectIndex.h"
#include "Editor/Project/ProjectStore.h"
#include "fuzz/FuzzSupport.h"

namespace {
const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto folder = Fuzz::emptyFolder("store");
    Editor::ProjectStore store(folder);
    try {
        store.importProject(Fuzz::text(data, size), std::nullopt, "/nowhere/screen.mp4", "/nowhere/screen.cursor.json",
                            std::nullopt, id);
    } catch (const Platform::Error&) {
        return 0; // the import reports it; nothing was stored
    }
    if (!Editor::ProjectIndex::readDocument(folder, id)) Fuzz::fail("an imported project does not read back");
    return 0;
}
