#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace App {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP, delivered as a call of `onStop` on the thread that made this object (its
// event loop must run). The handler itself only writes a byte to a pipe, which a socket notifier reads on the loop.
// What a signal after the first does is `repeat`'s: a headless take lets a second Ctrl-C end the process at once, as it
// would without us; the application calls `onStop` again, so that no signal cuts short the take it finishes. Neither
// lets a later SIGTERM or SIGHUP cut a take short: a logout sends both at once, and nobody asked for the take's end
// twice.
//
// One instance at a time; it takes the three signals over while it lives and gives back what was there before, or,
// after `endTeardownAfterwards()`, leaves them ending the teardown (Platform/foundation/ProcessTeardown): an
// application whose teardown has begun is ending anyway, and a logout's later signal ends it at once, with the
// application's own status, rather than killing it half-way through or waiting out the teardown's limit. While the
// teardown runs with this instance still there (its first steps, at the main loop's end), a signal ends it so too.
class StopSignals : public QObject {
public:
    enum class Repeat {
        interruptEndsProcess, // after the first, Ctrl-C has its default effect again; SIGTERM and SIGHUP call `onStop`
        asksAgain,            // every signal calls `onStop`
    };

    explicit StopSignals(std::function<void()> onStop, Repeat repeat = Repeat::interruptEndsProcess,
                         QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    void endTeardownAfterwards() { endTeardownAfterwards_ = true; }

private:
    void received();

    std::function<void()> onStop_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool endTeardownAfterwards_ = false;
};

} // namespace App
