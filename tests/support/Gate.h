#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>

#include <QCoroSignal>
#include <QCoroTask>

#include <functional>

namespace TestSupport {

// Holds a coroutine until the test opens it.
class Gate : public QObject {
    Q_OBJECT

public:
    explicit Gate(bool open = true) : open_(open) {}
    bool isOpen() const { return open_; }
    void close() { open_ = false; }
    void open() {
        open_ = true;
        emit opened();
    }
    QCoro::Task<void> pass() {
        if (!open_) co_await qCoro(this, &Gate::opened);
    }

signals:
    void opened();

private:
    bool open_;
};

// Runs the event loop until `done` holds or five seconds pass; says which.
inline bool pumpUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace TestSupport
