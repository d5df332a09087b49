#include "tests/support/Fifo.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace TestSupport {

Fifo::Fifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path_.string() + ": " + std::strerror(errno));
}

bool Fifo::endsWithoutAWriter(const std::function<void()>& attempt) const {
    using namespace std::chrono_literals;
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::atomic<bool> released = false;
    // A reader blocked in its open wakes when a writer opens, and reads the end of the stream once it has gone; a
    // library may open the FIFO more than once.
    std::thread watchdog([&] {
        if (done.wait_for(10s) == std::future_status::ready) return;
        released = true;
        while (done.wait_for(50ms) != std::future_status::ready) {
            int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
        }
    });
    const auto stopWatching = [&] {
        finished.set_value();
        watchdog.join();
    };
    try {
        attempt();
    } catch (...) {
        stopWatching();
        throw;
    }
    stopWatching();
    return !released;
}

} // namespace TestSupport
