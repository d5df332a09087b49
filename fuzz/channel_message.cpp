// A line on the application's local channel, decoded as the running application decodes a later start's
// hand-off, then each item taken as a start's arguments are. What decodes must encode and decode the same.

#include "app/Shell/SingleInstance.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto items = App::SingleInstance::decode(Fuzz::text(data, size));
    if (!items) return 0;
    if (App::SingleInstance::decode(App::SingleInstance::encode(*items)) != items)
        Fuzz::fail("a hand-off decodes otherwise once encoded again");
    std::vector<std::string> arguments{"pallimor"};
    arguments.insert(arguments.end(), items->begin(), items->end());
    App::SingleInstance::openItems(arguments, "/home/someone");
    return 0;
}
