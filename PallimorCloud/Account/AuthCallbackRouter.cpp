#include "PallimorCloud/Account/AuthCallbackRouter.h"

#include "PallimorCloud/Service/PallimorConfig.h"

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

std::optional<std::string> AuthCallbackRouter::await(const std::filesystem::path& channel, const std::string& state,
                                                     SignInWaiter* waiter) {
    if (waiting_.empty()) {
        auto* server = new Platform::LocalChannelServer(this);
        switch (server->listen(channel)) {
        case Platform::LocalChannelServer::ListenResult::listening:
            break;
        case Platform::LocalChannelServer::ListenResult::inUse:
        case Platform::LocalChannelServer::ListenResult::busy: // a sign-in that is stopped or still ending
            delete server;
            return "another sign-in is already waiting for its callback";
        case Platform::LocalChannelServer::ListenResult::refused: {
            auto refusal = server->refusal();
            delete server;
            return "the sign-in callback's channel is not private: " + refusal;
        }
        case Platform::LocalChannelServer::ListenResult::failed:
            delete server;
            return "could not listen for the sign-in callback";
        }
        connect(server, &Platform::LocalChannelServer::messageReceived, this,
                [this](const QString& message) { route(message); });
        server_ = server;
    }
    waiting_[state] = waiter;
    return std::nullopt;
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
