#include "app/Shell/StopSignals.h"

#include "Platform/foundation/ProcessTeardown.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace App {
namespace {

constexpr std::array<int, 3> stopSignals = {SIGINT, SIGTERM, SIGHUP};

// The handler may only do what is safe in a signal handler: write to a pipe and reset a disposition.
int wakeFd = -1;
int readFd = -1;
volatile sig_atomic_t interruptEndsAfterFirst = 1;
struct sigaction previous[3];

void onSignal(int signal) {
    const int saved = errno;
    // Nothing until the teardown has begun; then no step of the main loop is left to take the byte below.
    Platform::ProcessTeardown::endNow();
    // Only the terminal's Ctrl-C asks again to end at once; a session's signals come in pairs without anyone asking.
    if (interruptEndsAfterFirst) {
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        sigaction(SIGINT, &defaults, nullptr);
    }
    const char byte = char(signal);
    [[maybe_unused]] ssize_t written = ::write(wakeFd, &byte, 1);
    errno = saved;
}

void onSignalInTeardown(int) { Platform::ProcessTeardown::endNow(); }

} // namespace

StopSignals::StopSignals(std::function<void()> onStop, Repeat repeat, QObject* parent)
    : QObject(parent), onStop_(std::move(onStop)) {
    interruptEndsAfterFirst = repeat == Repeat::interruptEndsProcess ? 1 : 0;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot watch for stop signals");
    readFd = fds[0];
    wakeFd = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readFd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { received(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < stopSignals.size(); ++i) sigaction(stopSignals[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
    struct sigaction ending {};
    ending.sa_handler = onSignalInTeardown;
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = SA_RESTART;
    for (size_t i = 0; i < stopSignals.size(); ++i)
        sigaction(stopSignals[i], endTeardownAfterwards_ ? &ending : &previous[i], nullptr);
    notifier_.reset();
    ::close(readFd);
    ::close(wakeFd);
    readFd = wakeFd = -1;
}

void StopSignals::received() {
    char bytes[16];
    while (::read(readFd, bytes, sizeof bytes) > 0) {
    }
    if (onStop_) onStop_();
}

} // namespace App
