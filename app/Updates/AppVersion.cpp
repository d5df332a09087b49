#include "app/Updates/AppVersion.h"

#ifndef PALLIMOR_VERSION
#define PALLIMOR_VERSION ""
#endif

namespace App {

std::string appVersion() {
    std::string version = PALLIMOR_VERSION;
    return version.empty() ? "1.0.0" : version;
}

} // namespace App
