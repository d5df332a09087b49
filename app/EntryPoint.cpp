#include "app/EntryPoint.h"

#include <cstdio>

namespace App {

int EntryPoint::run(int, char**) {
    std::fputs("pallimor: recording and the application are not available in this build yet\n", stderr);
    return 70;
}

} // namespace App
