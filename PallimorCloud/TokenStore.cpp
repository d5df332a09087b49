#include "PallimorCloud/TokenStore.h"

#include "PallimorCloud/PallimorConfig.h"
#include "Platform/SecretStore.h"

namespace PallimorCloud {

namespace {

template <typename Operation>
auto translatingErrors(Operation operation) {
    try {
        return operation();
    } catch (const Platform::SecretStoreError& error) {
        throw TokenStore::StoreError(error.code(), error.systemMessage());
    }
}

} // namespace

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
