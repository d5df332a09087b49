#include "Platform/foundation/ProcessTeardown.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace Platform::ProcessTeardown {
namespace {

std::atomic<bool> begun{false};
std::atomic<int> exitStatus{0};
// The write end of the clock's pipe: a byte on it ends the wait. -1 until the clock runs. Read in a signal handler.
std::atomic<int> wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read in a signal handler");

// Standard output is a pipe a caller may read: what was written before the end reaches it. A stream whose lock
// another thread holds (a write that blocks on a full pipe) is left as it is rather than waited for.
void flushWithoutWaiting(FILE* stream) {
    if (ftrylockfile(stream) != 0) return;
    fflush_unlocked(stream);
    funlockfile(stream);
}

[[noreturn]] void endProcess() {
    flushWithoutWaiting(stdout);
    flushWithoutWaiting(stderr);
    ::_exit(exitStatus.load());
}

// Waits for the limit or for a byte, whichever comes first.
void waitThenEnd(int readFd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd woken{readFd, POLLIN, 0};
        const int ready = ::poll(&woken, 1, int(std::min<long long>(left.count(), 60'000)));
        if (ready > 0 || (ready < 0 && errno != EINTR)) break;
    }
    endProcess();
}

} // namespace

void begin(std::chrono::milliseconds limit) {
    if (begun.exchange(true)) return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without a pipe the clock still runs; only `endNow` cannot cut it short.
        fds[0] = -1;
        fds[1] = -1;
    }
    wakeFd.store(fds[1]);
    // Never joined: the process ends before it, or by it.
    std::thread([readFd = fds[0], limit] { waitThenEnd(readFd, limit); }).detach();
}

void setStatus(int status) { exitStatus.store(status); }

bool hasBegun() { return begun.load(); }

void endNow() {
    const int fd = wakeFd.load();
    if (fd < 0) return;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
    errno = saved;
}

} // namespace Platform::ProcessTeardown
