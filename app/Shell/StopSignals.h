#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace App {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP while a headless take records. The first of them asks for a stop, which
// `onStop` receives on the thread that made this object (its event loop must run); from then on the three signals
// have their default effect again, so a second Ctrl-C ends the process at once as it would without us.
//
// One instance at a time; it takes the three signals over while it lives and gives back what was there before.
class StopSignals : public QObject {
public:
    explicit StopSignals(std::function<void()> onStop, QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void received();

    std::function<void()> onStop_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace App
