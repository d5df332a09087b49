#pragma once

// `pallimor login` waiting for the browser's callback, against a stand-in service that knows the account: started
// at construction; `signedIn()` waits for it to end and says whether it signed in as that account.

#include "tests/support/LoopbackHttpService.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace TestSupport {

class WaitingLogin {
public:
    explicit WaitingLogin(QProcessEnvironment environment);

    testing::AssertionResult signedIn();

    LoopbackHttpService service;
    QProcess process;
};

} // namespace TestSupport
