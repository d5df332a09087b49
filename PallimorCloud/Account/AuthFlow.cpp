#include "PallimorCloud/Account/AuthFlow.h"

#include "PallimorCloud/Account/ApplicationIdentity.h"
#include "PallimorCloud/Account/AuthCallbackRouter.h"
#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/desktop/ApplicationEntry.h"
#include "Platform/desktop/HandlerRegistration.h"
#include "Platform/desktop/LocalChannel.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include <array>
#include <cstdio>
#include <mutex>

namespace PallimorCloud {

namespace {

// 256 bits from the system's random source, URL-safe.
std::string newState() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// Leaves the router when the sign-in ends, however it ends.
struct WaitingSignIn {
    std::string state;
    ~WaitingSignIn() { AuthCallbackRouter::instance().forget(state); }
};

// Blocks on the disk: a pool job.
void installHandlerFor(const std::filesystem::path& executable, AuthFlow::HandlerInstall when) {
    // An entry left by a removed build would take the callback and start nothing.
    Platform::removeEntryOfMissingProgram(ApplicationIdentity::entryName);
    if (when == AuthFlow::HandlerInstall::whenThisProgramMay) {
        // The installed program's entry (the package's "com.pallimor.Pallimor.desktop") handles the scheme where
        // there is one.
        auto entry = ApplicationIdentity::desktopEntry(executable);
        auto registration = Platform::HandlerRegistration::decide(
            {executable, entry.entryName, entry.entryName, entry.mimeTypes(), entry.opener});
        if (!registration.allowed()) {
            if (auto line = registration.explanation(); !line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
            return;
        }
    }
    try {
        AuthFlow::installSchemeHandler(executable);
    } catch (const Platform::FileError& error) {
        throw AuthFlow::AuthError::presentation(std::string("could not register the sign-in callback: ") +
                                                error.what());
    }
}

QCoro::Task<std::string> runWebAuthSession(AuthFlow::Options options) {
    if (options.installHandler != AuthFlow::HandlerInstall::never) {
        std::filesystem::path executable = QCoreApplication::applicationFilePath().toStdString();
        auto when = options.installHandler;
        auto job = [executable, when] { installHandlerFor(executable, when); };
        auto installed = Platform::runInPool(std::move(job));
        co_await std::move(installed);
    }
    auto state = newState();
    SignInWaiter waiter;
    if (auto refusal = AuthCallbackRouter::instance().await(AuthFlow::callbackChannel(), state, &waiter))
        throw AuthFlow::AuthError::presentation(*refusal);
    WaitingSignIn waiting{state};
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &waiter, &SignInWaiter::cancel);
    deadline.start(options.callbackTimeout);
    if (!options.openBrowser(AuthFlow::authURL(state))) {
        throw AuthFlow::AuthError::presentation("the web browser could not be opened");
    }
    if (!waiter.isSettled()) co_await qCoro(&waiter, &SignInWaiter::settled);
    if (waiter.isCancelled()) throw AuthFlow::AuthError::cancelled();
    co_return AuthFlow::extractToken(*waiter.callback());
}

// Where a token would be: everything from the first parameter on. An address that does not parse may carry its
// token without a "?" before it ("pallimor://auth&token=…"), so any character that begins or joins a parameter
// ends what is shown.
std::string withoutQuery(const std::string& address) { return address.substr(0, address.find_first_of("?#&;=")); }

} // namespace

AuthFlow::AuthError::AuthError(Kind kind, std::string description) : ErrorOf(std::move(description)), kind_(kind) {}

AuthFlow::AuthError AuthFlow::AuthError::invalidCallback(const std::string& callback) {
    return AuthError(Kind::invalidCallback, "invalid callback URL: " + withoutQuery(callback));
}

AuthFlow::AuthError AuthFlow::AuthError::presentation(const std::string& reason) {
    return AuthError(Kind::presentation, "could not present sign-in window: " + reason);
}

AuthFlow::AuthError AuthFlow::AuthError::underlying(const std::string& description) {
    return AuthError(Kind::underlying, "sign-in failed: " + description);
}

AuthFlow::AuthError AuthFlow::AuthError::cancelled() { return AuthError(Kind::cancelled, "sign-in cancelled"); }

AuthFlow::AuthError AuthFlow::AuthError::noToken() {
    return AuthError(Kind::noToken, "callback did not contain a token");
}

AuthFlow::Options AuthFlow::defaultOptions() {
    Options options;
    options.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return options;
}

QCoro::Task<std::string> AuthFlow::login(Options options) {
    // Before the browser opens: a sign-in that could neither be confirmed nor kept is wasted on the user.
    PallimorConfig::requireUsableBaseURL();
    auto checkKeyring = [] { TokenStore::requireKeyring(); };
    auto keyring = Platform::runInPool(std::move(checkKeyring));
    co_await std::move(keyring);
    auto session = runWebAuthSession(std::move(options));
    auto token = co_await std::move(session);
    // Confirmed before it is kept: a token the service does not know is never stored.
    auto confirmation = confirm(token);
    auto email = co_await std::move(confirmation);
    auto save = [token] { TokenStore::save(token); };
    co_await Platform::runInPool(std::move(save));
    co_return email;
}

QCoro::Task<std::string> AuthFlow::confirm(std::string token) {
    PallimorAPI api(std::move(token), PallimorConfig::baseURL());
    auto call = api.me();
    auto me = co_await std::move(call);
    co_return me.email;
}

void AuthFlow::cancel() { AuthCallbackRouter::instance().cancelAll(); }

QUrl AuthFlow::authURL() {
    QUrl url = PallimorAPI::appendingPath(PallimorConfig::baseURL(), "auth/google");
    url.setQuery(QStringLiteral("from=desktop"));
    return url;
}

QUrl AuthFlow::authURL(const std::string& state) {
    QUrl url = authURL();
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("state"), QString::fromStdString(state));
    url.setQuery(query);
    return url;
}

std::string AuthFlow::extractToken(const std::string& callback) {
    // Bytes that are not UTF-8 would become U+FFFD on the way into a URL, and reach the service as a token it never
    // issued: such a callback is refused, whether its bytes are raw or percent-encoded.
    if (!Platform::isUtf8(callback)) throw AuthError::invalidCallback(callback);
    QUrl url(QString::fromStdString(callback), QUrl::StrictMode);
    if (!url.isValid()) throw AuthError::invalidCallback(callback);
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) {
        if (name != QLatin1String("token")) continue;
        if (value.isEmpty()) break;
        auto token = QByteArray::fromPercentEncoding(value.toLatin1()).toStdString();
        if (!Platform::isUtf8(token)) throw AuthError::invalidCallback(callback);
        return token;
    }
    throw AuthError::noToken();
}

bool AuthFlow::isCallbackArgument(const std::string& argument) {
    return QString::fromStdString(argument).startsWith(QLatin1String(PallimorConfig::callbackScheme) + ':',
                                                       Qt::CaseInsensitive);
}

bool AuthFlow::forwardCallback(const std::string& callback) {
    return Platform::sendLocalMessage(callbackChannel(), callback);
}

QCoro::Task<bool> AuthFlow::deliverCallback(std::string callback) {
    if (!Platform::isUtf8(callback)) co_return false;
    auto& router = AuthCallbackRouter::instance();
    if (router.deliver(QString::fromStdString(callback))) co_return true;
    // While a sign-in of ours waits, the channel is ours too: what it did not take belongs to nobody.
    if (router.isWaiting()) co_return false;
    auto forward = [callback] { return forwardCallback(callback); };
    auto forwarded = Platform::runInPool(std::move(forward));
    co_return co_await std::move(forwarded);
}

namespace {
std::mutex channelMutex;
std::optional<std::filesystem::path> channelOverride;
} // namespace

std::filesystem::path AuthFlow::callbackChannel() {
    std::lock_guard lock(channelMutex);
    return channelOverride ? *channelOverride : Platform::localChannelPath("pallimor-sign-in");
}

void AuthFlow::setCallbackChannel(std::optional<std::filesystem::path> channel) {
    std::lock_guard lock(channelMutex);
    channelOverride = std::move(channel);
}

void AuthFlow::installSchemeHandler(const std::filesystem::path& executable) {
    Platform::installApplicationEntry(ApplicationIdentity::desktopEntry(executable));
}

} // namespace PallimorCloud
