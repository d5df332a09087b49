#pragma once

// The cloud sign-in token of the current scope, kept in the user's keyring: one item per scope, named by the
// service "com.pallimor.desktop" and the account "desktop-token-" + scope. A stored token is what being signed
// in means. Every call goes to the keyring (nothing is cached) and blocks on it; any thread may call. Each throws
// NoKeyring when no keyring answers, or StoreError for the keyring's own failures.

#include "Platform/foundation/Error.h"

#include <optional>
#include <string>

namespace PallimorCloud {

class TokenStore {
public:
    TokenStore() = delete;

    // "keychain error <status>: <the service's message, or "unknown">".
    class StoreError : public Platform::ErrorOf<StoreError> {
    public:
        StoreError(int status, const std::string& systemMessage);
        int status() const { return status_; }

    private:
        int status_;
    };

    // No Secret Service answers: nothing can be kept or read. Its text says how to get one.
    class NoKeyring : public Platform::ErrorOf<NoKeyring> {
    public:
        NoKeyring();
    };

    // Throws NoKeyring unless a keyring answers within a few seconds. Every operation below checks first, so
    // none waits out D-Bus's long time-outs; a sign-in checks before it opens the browser.
    static void requireKeyring();

    // Replaces any token of the scope: delete, then add. When the add fails, no token remains.
    static void save(const std::string& token);
    // The token, or nullopt when none is stored. An empty stored token comes back empty, not absent.
    static std::optional<std::string> load();
    // Clearing when signed out is not an error.
    static void clear();
};

} // namespace PallimorCloud
