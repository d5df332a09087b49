#include "tests/support/WaitingLogin.h"

#include "tests/support/TestPaths.h"

namespace TestSupport {

WaitingLogin::WaitingLogin(QProcessEnvironment environment) {
    service.answer("GET", "/api/me", LoopbackHttpService::Reply::json(200, R"({"id":"u1","email":"ada@example.com"})"));
    environment.insert("PALLIMOR_BASE_URL", QString::fromStdString(service.baseURL()));
    process.setProcessEnvironment(environment);
    process.start(pallimorExecutable(), {"login"});
}

testing::AssertionResult WaitingLogin::signedIn() {
    if (!process.waitForFinished(60'000)) return testing::AssertionFailure() << "the login is still waiting";
    const std::string errors = process.readAllStandardError().toStdString();
    if (process.exitCode() != 0) return testing::AssertionFailure() << "exit " << process.exitCode() << ": " << errors;
    const std::string said = process.readAllStandardOutput().toStdString();
    if (said != "Signed in as ada@example.com.\n") return testing::AssertionFailure() << "it said: " << said << errors;
    return testing::AssertionSuccess();
}

} // namespace TestSupport
