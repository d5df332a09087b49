#include "app/Modes/SemaphorePump.h"

#include "Platform/Async.h"
#include "app/Modes/TaskRunner.h"

#include <QThreadPool>

#include <cstdio>
#include <exception>

namespace App::SemaphorePump {

int run(const std::string& word, std::function<int()> proof) {
    // A thread of the proof's own: it blocks for as long as it proves, and must not hold up the shared pool's jobs.
    QThreadPool own;
    own.setMaxThreadCount(1);
    try {
        return TaskRunner::runToEnd<int>([&] { return Platform::runInPool(&own, std::move(proof)); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", word.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown error\n", word.c_str());
    }
    return failedStatus;
}

} // namespace App::SemaphorePump
