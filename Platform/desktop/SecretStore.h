#pragma once

// Secrets in the user's Secret Service (the login keyring of GNOME, KWallet's bridge, ...), through libsecret.
//
// An item is named by two attributes, a service and an account, under the system's own schema; it lives in the
// default collection (the login keyring). There is no fallback to a file: without a Secret Service every call
// fails with the service's own error. All calls block on D-Bus; they may run on any thread.

#include "Platform/foundation/Error.h"

#include <chrono>
#include <optional>
#include <string>

namespace Platform {

class SecretStoreError : public ErrorOf<SecretStoreError> {
public:
    // `code` and `message` are the Secret Service's (or D-Bus's) own; an empty message reads "unknown".
    SecretStoreError(int code, std::string message);

    int code() const { return code_; }
    const std::string& systemMessage() const { return systemMessage_; }

private:
    int code_;
    std::string systemMessage_;
};

class SecretStore {
public:
    SecretStore() = delete;

    // Whether a Secret Service answers on the session bus within `timeout` (one the bus starts on demand
    // included). Without one, every other call waits out D-Bus's own time-outs (25 s and more) before failing.
    static bool isAvailable(std::chrono::milliseconds timeout);

    // Adds the item, replacing any with the same service and account. `label` is what keyring tools show.
    static void store(const std::string& service, const std::string& account, const std::string& label,
                      const std::string& secret);
    // The secret as text, or nullopt when no item matches (or its secret is not UTF-8 text).
    static std::optional<std::string> lookup(const std::string& service, const std::string& account);
    // Removes every matching item; removing nothing is not an error.
    static void remove(const std::string& service, const std::string& account);
};

} // namespace Platform
