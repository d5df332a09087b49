#include "PallimorCloud/Account/TokenStore.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/desktop/SecretStore.h"

namespace PallimorCloud {

namespace {

// Long enough for the bus to start a keyring on demand; short against D-Bus's 25 s.
constexpr std::chrono::milliseconds keyringAnswerTimeout{5000};

template <typename Operation>
auto translatingErrors(Operation operation) {
    TokenStore::requireKeyring();
    try {
        return operation();
    } catch (const Platform::SecretStoreError& error) {
        throw TokenStore::StoreError(error.code(), error.systemMessage());
    }
}

} // namespace

TokenStore::NoKeyring::NoKeyring()
    : ErrorOf("no keyring is available: the sign-in is kept in the desktop's keyring (a Secret Service such as "
              "GNOME Keyring or KWallet), and none answered. Install one (for example the gnome-keyring package) "
              "and start it in your desktop session, then try again") {}

void TokenStore::requireKeyring() {
    if (!Platform::SecretStore::isAvailable(keyringAnswerTimeout)) throw NoKeyring();
}

TokenStore::StoreError::StoreError(int status, const std::string& systemMessage)
    : ErrorOf("keychain error " + std::to_string(status) + ": " + (systemMessage.empty() ? "unknown" : systemMessage)),
      status_(status) {}

void TokenStore::save(const std::string& token) {
    auto account = PallimorConfig::keychainAccount();
    translatingErrors([&] {
        // The result of the delete does not matter: there may be nothing to delete.
        try {
            Platform::SecretStore::remove(PallimorConfig::keychainService, account);
        } catch (const Platform::SecretStoreError&) {
        }
        Platform::SecretStore::store(PallimorConfig::keychainService, account, "Pallimor sign-in (" + account + ")",
                                     token);
    });
}

std::optional<std::string> TokenStore::load() {
    auto account = PallimorConfig::keychainAccount();
    return translatingErrors([&] { return Platform::SecretStore::lookup(PallimorConfig::keychainService, account); });
}

void TokenStore::clear() {
    auto account = PallimorConfig::keychainAccount();
    translatingErrors([&] { Platform::SecretStore::remove(PallimorConfig::keychainService, account); });
}

} // namespace PallimorCloud
