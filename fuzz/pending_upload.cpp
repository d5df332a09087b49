// A pending-upload record ("<id>.json" in the upload queue's folder), loaded and listed as a resume does. A record
// that loads must save and load back the same, since every step of its upload saves it again.

#include "PallimorCloud/Uploads/PendingUploadStore.h"
#include "fuzz/FuzzSupport.h"

namespace {
const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto folder = Fuzz::emptyFolder("uploads");
    PallimorCloud::PendingUploadStore store(folder);
    Fuzz::writeFile(folder / (id + ".json"), data, size);
    auto record = store.load(id);
    store.all();
    if (!record) return 0;
    record->reservationIsValid();
    record->captionsDeclaration();
    try {
        store.save(*record);
    } catch (const std::exception& error) {
        Fuzz::fail(std::string("a record that loads does not save: ") + error.what());
    }
    if (store.load(record->id) != record) Fuzz::fail("a saved record loads back otherwise");
    return 0;
}
