// A bundle's editor state ("editor-state.json"), imported beside a well-formed project JSON as a bundle import
// does. Whatever the state holds, the import must leave a project that opens; a state that was taken must read
// back from the store.

#include "Editor/Project/ProjectIndex.h"
#include "Editor/Project/ProjectStore.h"
#include "fuzz/FuzzSupport.h"

namespace {
const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
const std::string manifest = R"({"schemaVersion": 1, "title": "Fuzz", "createdAt": "2026-12-15T01:00:00Z",
 "updatedAt": "2026-12-15T01:00:00Z", "share": {"status": "none"}})";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto folder = Fuzz::emptyFolder("store");
    Editor::ProjectStore store(folder);
    store.importProject(manifest, Fuzz::text(data, size), "/nowhere/screen.mp4", std::nullopt, std::nullopt, id);
    auto document = Editor::ProjectIndex::readDocument(folder, id);
    if (!document) Fuzz::fail("an imported project does not read back");
    return 0;
}
