// The teardown's clock ends the process it runs in: each case runs in a process of its own.

#include "Platform/foundation/ProcessTeardown.h"
#include "Platform/network/HttpClient.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
namespace ProcessTeardown = Platform::ProcessTeardown;

namespace {

// Work that outlasts any teardown; the case fails with status 1 if the process is still there after it.
[[noreturn]] void workThatDoesNotEnd() {
    std::this_thread::sleep_for(30s);
    std::_Exit(1);
}

} // namespace

// Work that cannot stop is left once the limit has passed: the process ends with the status it was given, and what it
// wrote to its standard output before reaches the reader, though nothing ran the destructors that would flush it.
TEST(ProcessTeardownDeathTest, WorkThatOutlastsTheLimitIsLeftAndTheProcessEndsWithItsStatus) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO); // the death test reads standard error only
            std::setvbuf(stdout, nullptr, _IOFBF, 4096);
            std::fputs("written before the end", stdout);
            ProcessTeardown::setStatus(7);
            ProcessTeardown::begin(200ms);
            workThatDoesNotEnd();
        },
        testing::ExitedWithCode(7), "written before the end");
}

// A signal during the teardown ends it at once (the handler calls `endNow`); before the teardown, `endNow` changes
// nothing, so a signal during the main loop is left to the application.
TEST(ProcessTeardownDeathTest, EndNowEndsTheTeardownAtOnceAndNothingBeforeIt) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            ProcessTeardown::endNow();
            bool stillHere = !ProcessTeardown::hasBegun();
            ProcessTeardown::setStatus(stillHere ? 0 : 2);
            ProcessTeardown::begin(1h);
            ProcessTeardown::endNow();
            workThatDoesNotEnd();
        },
        testing::ExitedWithCode(0), "");
}

// Nothing takes the answer of a transfer once the process is ending: one under way stops (here an upload the service
// took and never answers, which would otherwise hold the teardown for its idle time-out), and a new one is refused
// before it connects.
TEST(ProcessTeardownDeathTest, TransfersStopWhenTheTeardownBegins) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            TestSupport::LoopbackHttpService service;
            service.answer("PUT", "/store", TestSupport::LoopbackHttpService::Reply::silence());
            Platform::HttpRequest request;
            request.method = "PUT";
            request.url = service.baseURL() + "/store";
            request.body = std::string(64 * 1024, 'v');
            request.timeout = 60s;
            std::thread quitting([&service] {
                TestSupport::eventually([&] { return !service.requests("PUT", "/store").empty(); }, 20s);
                ProcessTeardown::begin(1h);
            });
            const auto kind = [&request] {
                try {
                    Platform::HttpClient::shared()->perform(request);
                } catch (const Platform::HttpError& error) {
                    return error.kind();
                }
                return Platform::HttpError::Kind::transport;
            };
            const bool stopped = kind() == Platform::HttpError::Kind::cancelled;
            quitting.join();
            const bool refused = kind() == Platform::HttpError::Kind::cancelled;
            const bool notSent = service.requests("PUT", "/store").size() == 1;
            std::_Exit(stopped && refused && notSent ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}
