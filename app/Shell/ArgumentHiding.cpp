#include "app/Shell/ArgumentHiding.h"

#include "PallimorCloud/Account/AuthFlow.h"

#include <cstring>

namespace App::ArgumentHiding {

void hideAddresses(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr || !PallimorCloud::AuthFlow::isCallbackArgument(argv[i])) continue;
        // Byte by byte through a volatile pointer: the write is the point, and no compiler may drop it.
        volatile char* at = argv[i];
        for (size_t n = std::strlen(argv[i]); n > 0; --n) *at++ = '\0';
    }
}

} // namespace App::ArgumentHiding
