#pragma once

// The process's end of the sign-in callback channel: while at least one sign-in waits, it listens on the local
// socket and hands each callback to the sign-in whose state it carries. A callback that is not
// "pallimor://auth", carries no state or a state no sign-in is waiting for is dropped. Main thread only.

#include "Platform/desktop/LocalChannel.h"

#include <QObject>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace PallimorCloud {

// One waiting sign-in: ends with a callback address or as cancelled (time-out, or the user closed it).
class SignInWaiter : public QObject {
    Q_OBJECT

public:
    bool isSettled() const { return callback_.has_value() || cancelled_; }
    bool isCancelled() const { return cancelled_; }
    const std::optional<std::string>& callback() const { return callback_; }
    void settle(std::string callback);
    void cancel();

signals:
    void settled();

private:
    std::optional<std::string> callback_;
    bool cancelled_ = false;
};

class AuthCallbackRouter : public QObject {
    Q_OBJECT

public:
    static AuthCallbackRouter& instance();

    // Listens on `channel` for the first waiting sign-in. Returns why it cannot wait (the channel cannot be opened, or
    // another process waits on it), or nullopt when `waiter` now waits for the callback carrying `state`.
    std::optional<std::string> await(const std::filesystem::path& channel, const std::string& state,
                                     SignInWaiter* waiter);
    void forget(const std::string& state);
    void cancelAll();
    // A callback that reached this process some other way; true when a sign-in here took it.
    bool deliver(const QString& message);
    bool isWaiting() const { return !waiting_.empty(); }

private:
    AuthCallbackRouter() = default;
    bool route(const QString& message);

    Platform::LocalChannelServer* server_ = nullptr;
    std::map<std::string, SignInWaiter*> waiting_;
};

} // namespace PallimorCloud
