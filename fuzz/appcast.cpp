// The update feed (an RSS appcast), parsed as the updater parses it, then searched for a release above this one.
// Every item it keeps carries a version the comparison accepts.

#include "Platform/update/Appcast.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<Platform::AppcastItem> items;
    try {
        items = Platform::Appcast::parse(Fuzz::text(data, size));
    } catch (const Platform::AppcastError&) {
        return 0;
    }
    for (const auto& item : items) {
        if (!Platform::Appcast::isVersion(item.version))
            Fuzz::fail("an item is kept without a version: " + item.version);
        if (item.length > Platform::Appcast::maximumPackageLength)
            Fuzz::fail("an item is kept with a length too large");
    }
    Platform::Appcast::newestAbove(items, "0.1.0");
    return 0;
}
