#pragma once

#include <QObject>

#include <QCoroSignal>
#include <QCoroTask>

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

} // namespace TestSupport
