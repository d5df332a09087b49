#pragma once

// Web sign-in. The user's browser opens the service's sign-in page; the page ends by sending the browser to
// "pallimor://auth?token=...&state=...", which the desktop hands to the application through its D-Bus activatable
// entry (`installSchemeHandler`): over the session bus (`Open`), never on a command line. A desktop that runs the
// entry's command instead starts its launcher, which takes the address off its own command line at once and hands it
// to a second instance of the program through a descriptor; that instance forwards it over a local socket to the
// process whose sign-in is waiting (`forwardCallback`), and exits. The address is text: one that is not UTF-8 is
// refused, never passed on with its bytes replaced.
//
// A sign-in is bound to its own request: the sign-in address carries a fresh random `state` (256 bits), and a
// callback is taken only while a sign-in is waiting, only as "pallimor://auth", and only with that sign-in's
// state; anything else is ignored, so another program cannot sign the user in to an account of its choosing.
// The token is confirmed with the service (`me`) before it is stored: a token the service refuses is never
// kept. The token is never logged, and no error text repeats an address that may carry it.

#include "Platform/foundation/Error.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace PallimorCloud {

class AuthFlow {
public:
    AuthFlow() = delete;

    class AuthError : public Platform::ErrorOf<AuthError> {
    public:
        enum class Kind { invalidCallback, presentation, underlying, cancelled, noToken };

        // The description shows the address without its query and fragment, where a token would be.
        static AuthError invalidCallback(const std::string& callback);
        static AuthError presentation(const std::string& reason);
        static AuthError underlying(const std::string& description);
        static AuthError cancelled();
        static AuthError noToken();

        Kind kind() const { return kind_; }

    private:
        AuthError(Kind kind, std::string description);
        Kind kind_;
    };

    enum class HandlerInstall { never, whenThisProgramMay, always };

    struct Options {
        // Opens the sign-in page; false when no browser could be started. Tests play the browser here.
        std::function<bool(const QUrl&)> openBrowser;
        // How long the sign-in waits for its callback before it ends as `cancelled`.
        std::chrono::milliseconds callbackTimeout{std::chrono::minutes(10)};
        // Install or refresh the desktop's scheme handler for this executable first: always (tests that play the
        // desktop), never, or when Platform/desktop/HandlerRegistration.h lets this executable register (an installed
        // one leaves the scheme to its package).
        HandlerInstall installHandler = HandlerInstall::whenThisProgramMay;
    };
    static Options defaultOptions();

    // Main thread. Opens the browser, waits for this sign-in's callback, confirms the token with the service,
    // stores it and returns the account's e-mail address. Throws AuthError, PallimorAPI::APIError (the
    // confirmation; nothing is stored then), TokenStore::StoreError, or before the browser opens
    // PallimorConfig::RefusedBaseURL or TokenStore::NoKeyring.
    static QCoro::Task<std::string> login(Options options = defaultOptions());
    // The e-mail address of the account a token belongs to, without storing it. Throws PallimorAPI::APIError.
    static QCoro::Task<std::string> confirm(std::string token);
    // Ends every waiting sign-in with `cancelled` (the user closed the wait). Main thread.
    static void cancel();

    // The sign-in page: the base address with "auth/google?from=desktop", and this sign-in's state.
    static QUrl authURL();
    static QUrl authURL(const std::string& state);
    // The value of the callback's first query item named exactly "token", percent-decoded; it must not be empty.
    // Throws AuthError::invalidCallback (also for a callback, or a decoded token, that is not UTF-8 text) or
    // AuthError::noToken.
    static std::string extractToken(const std::string& callback);

    // For a second instance started with a callback address: hands it to the waiting process. Blocks briefly;
    // false when no sign-in is waiting anywhere, the socket or its listener is not this user's, or the callback
    // cannot travel (Platform::checkLocalMessage).
    static bool isCallbackArgument(const std::string& argument);
    static bool forwardCallback(const std::string& callback);
    // Main thread. A callback that reached the running application (handed on by a second start of it): taken by
    // the sign-in of this process that waits for it, else, when none waits here, forwarded to a sign-in waiting in
    // another process (`pallimor login`) off the main thread. False when no sign-in took it, and for a callback that
    // is not UTF-8 text.
    static QCoro::Task<bool> deliverCallback(std::string callback);
    // The local socket of the callback: "pallimor-sign-in" in the user's private runtime folder
    // (`$XDG_RUNTIME_DIR`, else a 0700 folder in the user's own cache folder), unless set for this process
    // (tests that sign in side by side each use their own).
    static std::filesystem::path callbackChannel();
    static void setCallbackChannel(std::optional<std::filesystem::path> channel);

    // The application's D-Bus activatable entry for the executable, with its service file
    // (PallimorCloud/Account/ApplicationIdentity.h), made the default "pallimor:" handler; the scheme-only handler an
    // older build registered for the executable is removed. Blocks on the disk; throws FileError.
    static void installSchemeHandler(const std::filesystem::path& executable);
};

} // namespace PallimorCloud
