#include "PallimorCloud/Account/SignInState.h"

#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/CloudLog.h"
#include "Platform/foundation/Async.h"

#include <atomic>
#include <mutex>

namespace PallimorCloud {

namespace {

// Set by a failed read, cleared by a successful one: a run of failures leaves one line.
std::atomic<bool> failureLogged{false};

void noteFailure(const char* what) {
    if (!failureLogged.exchange(true))
        qCWarning(cloudLog(), "the sign-in could not be read from the keyring: %s", what);
}

std::mutex keyringLock;
SignInState::Load& keyringStandIn() {
    static SignInState::Load standIn; // guarded by keyringLock
    return standIn;
}

std::optional<std::string> loadFromKeyring() {
    SignInState::Load standIn;
    {
        std::lock_guard lock(keyringLock);
        standIn = keyringStandIn();
    }
    return standIn ? standIn() : TokenStore::load();
}

} // namespace

void SignInState::replaceKeyring(Load load) {
    std::lock_guard lock(keyringLock);
    keyringStandIn() = std::move(load);
}

SignInState::SignInState(Kind kind, std::string token, std::exception_ptr failure)
    : kind_(kind), token_(std::move(token)), failure_(std::move(failure)) {}

SignInState SignInState::signedIn(std::string token) { return {Kind::signedIn, std::move(token), nullptr}; }

SignInState SignInState::signedOut() { return {Kind::signedOut, {}, nullptr}; }

SignInState SignInState::readBlocking(const Load& load) {
    try {
        std::optional<std::string> token = load ? load() : loadFromKeyring();
        failureLogged.store(false);
        if (!token || token->empty()) return signedOut();
        return signedIn(std::move(*token));
    } catch (const TokenStore::NoKeyring& error) {
        noteFailure(error.what());
        SignInState state(Kind::noKeyring, {}, std::current_exception());
        state.problem_ = error.what();
        return state;
    } catch (const std::exception& error) {
        noteFailure(error.what());
        SignInState state(Kind::unreadable, {}, std::current_exception());
        state.problem_ = error.what();
        return state;
    }
}

QCoro::Task<SignInState> SignInState::read(Load load) {
    auto job = [load = std::move(load)] { return readBlocking(load); };
    auto reading = Platform::runInPool(std::move(job));
    SignInState state = co_await std::move(reading);
    co_return state;
}

std::optional<std::string> SignInState::tokenOrThrow() const {
    if (failure_) std::rethrow_exception(failure_);
    if (kind_ == Kind::signedIn) return token_;
    return std::nullopt;
}

} // namespace PallimorCloud
