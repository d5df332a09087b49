// GLib's headers name a member "signals", which Qt's headers define as a keyword: GLib goes first.
#include <libsecret/secret.h>

#include "Platform/desktop/SecretStore.h"

#include <memory>

namespace Platform {

namespace {

const SecretSchema* schema() {
    static const SecretSchema value = {"com.pallimor.desktop.Secret",
                                       SECRET_SCHEMA_NONE,
                                       {
                                           {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                           {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       },
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    return &value;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorDeleter>;

// The secret's memory is wiped before it is freed.
struct SecretTextDeleter {
    void operator()(gchar* text) const { secret_password_free(text); }
};
using SecretText = std::unique_ptr<gchar, SecretTextDeleter>;

[[noreturn]] void raise(GError* error) {
    OwnedError owned(error);
    throw SecretStoreError(owned->code, owned->message != nullptr ? owned->message : "");
}

} // namespace

SecretStoreError::SecretStoreError(int code, std::string message)
    : ErrorOf("secret service error " + std::to_string(code) + ": " + (message.empty() ? "unknown" : message)),
      code_(code), systemMessage_(message.empty() ? "unknown" : std::move(message)) {}

bool SecretStore::isAvailable(std::chrono::milliseconds timeout) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return false;
    }
    // Every Secret Service has this property; asking for it starts an activatable service.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Service", "Collections"), nullptr, G_DBUS_CALL_FLAGS_NONE,
        static_cast<gint>(timeout.count()), nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

void SecretStore::store(const std::string& service, const std::string& account, const std::string& label,
                        const std::string& secret) {
    GError* error = nullptr;
    gboolean stored =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
                                   "service", service.c_str(), "account", account.c_str(), nullptr);
    if (error != nullptr) raise(error);
    if (!stored) throw SecretStoreError(-1, "");
}

std::optional<std::string> SecretStore::lookup(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    SecretText secret(secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                                  account.c_str(), nullptr));
    if (error != nullptr) raise(error);
    if (!secret || !g_utf8_validate(secret.get(), -1, nullptr)) return std::nullopt;
    return std::string(secret.get());
}

void SecretStore::remove(const std::string& service, const std::string& account) {
    GError* error = nullptr;
    // FALSE without an error means nothing matched.
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                               nullptr);
    if (error != nullptr) raise(error);
}

} // namespace Platform
