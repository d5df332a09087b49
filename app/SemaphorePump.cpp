#include "app/SemaphorePump.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <exception>
#include <semaphore>
#include <thread>

namespace App::SemaphorePump {
namespace {

void turnEventLoop() {
    QEventLoop loop;
    QTimer::singleShot(turnMs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int run(const std::string& word, std::function<int()> proof) {
    std::atomic<int> status = failedStatus;
    std::binary_semaphore done(0);
    std::thread worker([&] {
        try {
            status = proof();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", word.c_str(), error.what());
        } catch (...) {
            std::fprintf(stderr, "%s: unknown error\n", word.c_str());
        }
        done.release();
    });
    while (!done.try_acquire()) turnEventLoop();
    worker.join();
    return status;
}

} // namespace App::SemaphorePump
