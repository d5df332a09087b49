#pragma once

// One call of a desktop portal that answers later, through the `Response` signal of a Request object whose path
// the caller can work out beforehand from its own bus name and a token of its choosing. The signal is subscribed
// to before the call goes out, so an answer that comes at once is not missed.
//
// Threads: blocking; run on a thread other than the main one. `wait` spins an event loop of its own on the
// calling thread until the answer or the time limit, which for a call that shows the desktop's dialog is as long
// as the user may look at it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace Platform {

class PortalRequest : public QObject {
    Q_OBJECT

public:
    // What the portal answered: 0 granted, 1 cancelled by the user, 2 ended otherwise.
    struct Response {
        uint code = 2;
        QVariantMap results;
    };

    // `call` must carry `token` as its options' "handle_token".
    PortalRequest(QDBusConnection bus, const QString& token);
    ~PortalRequest() override;

    // Sends the call and waits for its answer; nullopt when the portal refused the call itself (its error in
    // `callError`) or did not answer in time.
    std::optional<Response> send(const QDBusMessage& call, std::chrono::milliseconds limit);
    const QString& callError() const { return callError_; }

    // The Request path a call with this token gets on `bus`.
    static QString requestPath(const QDBusConnection& bus, const QString& token);

private slots:
    void responded(const QDBusMessage& message);

private:
    QDBusConnection bus_;
    QString path_;
    QEventLoop* loop_ = nullptr; // while `send` waits
    std::optional<Response> response_;
    QString callError_;
};

} // namespace Platform
