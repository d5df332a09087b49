// A "pallimor:" address as a start of the program or the channel brings it: told apart from a file, routed to a
// waiting sign-in and searched for its token, as the sign-in does.

#include "PallimorCloud/Account/AuthCallbackRouter.h"
#include "PallimorCloud/Account/AuthFlow.h"
#include "fuzz/FuzzSupport.h"

#include <QString>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string address = Fuzz::text(data, size);
    PallimorCloud::AuthFlow::isCallbackArgument(address);
    PallimorCloud::AuthCallbackRouter::instance().deliver(QString::fromStdString(address));
    try {
        std::string token = PallimorCloud::AuthFlow::extractToken(address);
        if (token.empty()) Fuzz::fail("an empty token is taken");
    } catch (const PallimorCloud::AuthFlow::AuthError& error) {
        // The error is shown and logged: it must not repeat a token.
        std::string shown = error.what();
        if (shown.find("token=") != std::string::npos) Fuzz::fail("an error repeats the address's query: " + shown);
    }
    return 0;
}
