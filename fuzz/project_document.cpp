// The project store's documents ("<id>.json"): read as the store reads them. A document that reads must also
// save and read back, or the first autosave of a project that opened would fail.

#include "Editor/Project/ProjectIndex.h"
#include "fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

namespace {
const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto folder = Fuzz::emptyFolder("store");
    Fuzz::writeFile(folder / (id + ".json"), data, size);
    auto document = Editor::ProjectIndex::readDocument(folder, id);
    if (!document) return 0;
    std::string saved;
    try {
        saved = Platform::dumpDocument(document->toJson());
    } catch (const std::exception& error) {
        Fuzz::fail(std::string("a document that reads does not save: ") + error.what());
    }
    Fuzz::writeFile(folder / (id + ".json"), reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    if (!Editor::ProjectIndex::readDocument(folder, id)) Fuzz::fail("a saved document does not read back");
    Editor::ProjectIndex::entryFor(*document, folder);
    return 0;
}
