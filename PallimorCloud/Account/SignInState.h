#pragma once

// Where the sign-in stands, as the keyring tells it: signed in (with the token), signed out, no keyring at all, or
// a keyring that answered with an error. This is the one place that asks "is a token stored": the windows, the
// share uploader, the launch sweep and the command line all read it here, so each tells "no keyring" from
// "signed out" the same way.
//
// The keyring read blocks (up to the keyring's answer time-out plus a D-Bus call): `read()` runs it on Qt's pool
// and resumes the caller on its own thread; `readBlocking()` is for threads that may wait (pool jobs, the command
// line). A failed read is logged once on "pallimor.cloud" (the error's text, never a token); it is logged again
// only after a read has succeeded in between, so a window polling a broken keyring does not fill the log.

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace PallimorCloud {

class SignInState {
public:
    enum class Kind {
        signedIn,   // a non-empty token is stored
        signedOut,  // the keyring answered and holds no token (or an empty one, which no service accepts)
        noKeyring,  // no Secret Service answered
        unreadable, // the keyring answered with an error
    };

    // What reads the stored token: `TokenStore::load` unless a test puts a stand-in there. Throws like it.
    using Load = std::function<std::optional<std::string>()>;

    // Without a `load`, the process's keyring (see `replaceKeyring`).
    static SignInState readBlocking(const Load& load = {});
    static QCoro::Task<SignInState> read(Load load = {});
    // Puts a stand-in keyring behind every read of this process that names none, so a whole window can run over a
    // slow or missing keyring played by a test; an empty one puts the real keyring back. Any thread.
    static void replaceKeyring(Load load);

    static SignInState signedIn(std::string token);
    static SignInState signedOut();

    Kind kind() const { return kind_; }
    bool isSignedIn() const { return kind_ == Kind::signedIn; }
    // Empty unless signed in.
    const std::string& token() const { return token_; }
    // Why the keyring could not be read, written for the user; empty when it could.
    const std::string& problem() const { return problem_; }
    // The token, none when signed out; rethrows the keyring's own error (TokenStore::NoKeyring, StoreError) when
    // it could not be read, so a caller that needs the token shows that error instead of the service's refusal.
    std::optional<std::string> tokenOrThrow() const;

private:
    SignInState(Kind kind, std::string token, std::exception_ptr failure);

    Kind kind_;
    std::string token_;
    std::string problem_;
    std::exception_ptr failure_;
};

} // namespace PallimorCloud
