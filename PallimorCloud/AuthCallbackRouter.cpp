#include "PallimorCloud/AuthCallbackRouter.h"

#include "PallimorCloud/AuthFlow.h"
#include "PallimorCloud/PallimorConfig.h"

#include <QUrl>
#include <QUrlQuery>

namespace PallimorCloud {

void SignInWaiter::settle(std::string callback) {
    if (isSettled()) return;
    callback_ = std::move(callback);
    emit settled();
}

void SignInWaiter::cancel() {
    if (isSettled()) return;
    cancelled_ = true;
    emit settled();
}

AuthCallbackRouter& AuthCallbackRouter::instance() {
    static auto* router = new AuthCallbackRouter(); // lives as long as the process
    return *router;
}

void AuthCallbackRouter::await(const std::string& state, SignInWaiter* waiter) {
    if (waiting_.empty()) {
        auto* server = new Platform::LocalChannelServer(this);
        switch (server->listen(AuthFlow::callbackChannel())) {
        case Platform::LocalChannelServer::ListenResult::listening:
            break;
        case Platform::LocalChannelServer::ListenResult::inUse:
            delete server;
            throw AuthFlow::AuthError::presentation("another sign-in is already waiting for its callback");
        case Platform::LocalChannelServer::ListenResult::refused: {
            auto refusal = server->refusal();
            delete server;
            throw AuthFlow::AuthError::presentation("the sign-in callback's channel is not private: " + refusal);
        }
        case Platform::LocalChannelServer::ListenResult::failed:
            delete server;
            throw AuthFlow::AuthError::presentation("could not listen for the sign-in callback");
        }
        connect(server, &Platform::LocalChannelServer::messageReceived, this,
                [this](const QString& message) { route(message); });
        server_ = server;
    }
    waiting_[state] = waiter;
}

void AuthCallbackRouter::forget(const std::string& state) {
    waiting_.erase(state);
    if (waiting_.empty() && server_ != nullptr) {
        server_->close();
        server_->deleteLater();
        server_ = nullptr;
    }
}

void AuthCallbackRouter::cancelAll() {
    auto waiting = waiting_; // a waiter's end may forget it while this runs
    for (auto& [state, waiter] : waiting) waiter->cancel();
}

bool AuthCallbackRouter::deliver(const QString& message) { return route(message); }

bool AuthCallbackRouter::route(const QString& message) {
    QUrl url(message, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String(PallimorConfig::callbackScheme) ||
        url.host() != QLatin1String("auth")) {
        return false;
    }
    auto state = QUrlQuery(url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toStdString();
    auto it = waiting_.find(state);
    if (state.empty() || it == waiting_.end()) return false;
    it->second->settle(message.toStdString());
    return true;
}

} // namespace PallimorCloud
