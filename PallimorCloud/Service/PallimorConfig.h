#pragma once

// Which cloud service the client talks to and where it keeps the state of one account.
//
// A *scope* names a server environment ("prod", "dev", or a profile of the user's); each scope has its own
// keychain item, projects folder and pending-uploads folder, so one installation can work against several
// servers without mixing their data. Every getter reads the environment afresh: nothing is cached, and setting
// `profileOverride` changes every derived value from the next access on. Safe from any thread.

#include "Platform/foundation/Error.h"

#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>

namespace PallimorCloud {

class PallimorConfig {
public:
    PallimorConfig() = delete;

    // The production service; its host decides whether a base address belongs to the "prod" scope.
    static constexpr const char* defaultBaseURL = "https://pallimor.app";
    static constexpr const char* callbackScheme = "pallimor";
    static constexpr const char* keychainService = "com.pallimor.desktop";

    // A `PALLIMOR_BASE_URL` that may not be used; its text names the rule.
    class RefusedBaseURL : public Platform::ErrorOf<RefusedBaseURL> {
    public:
        RefusedBaseURL();
    };

    // `PALLIMOR_BASE_URL` with its trailing slashes removed when it is an https address with a host (or a plain
    // http one to this machine's loopback, for local servers); the default when it is unset or empty. Any other
    // override gives an empty address, which every request refuses: the override named another service, so
    // falling back to the production service would send it the scope's token.
    static QUrl baseURL();
    // Throws RefusedBaseURL when `PALLIMOR_BASE_URL` is set and refused. Callers check it before anything that
    // sends a request, to say why instead of failing with a refused address.
    static void requireUsableBaseURL();

    // A scope chosen in-process (the command line's "--profile"); an empty one counts as absent.
    static std::optional<std::string> profileOverride();
    static void setProfileOverride(std::optional<std::string> profile);

    // 1 to 32 characters, each a lower-case letter, a number (any script) or "-".
    static std::string scope();
    static std::string keychainAccount();

    // `$XDG_DATA_HOME/Pallimor` (default `~/.local/share/Pallimor`). These only compose paths: nothing is
    // created or checked.
    static std::filesystem::path supportDirectory();
    static std::filesystem::path pendingUploadsDirectory();
    static std::filesystem::path projectsDirectory();

    // Reads a scope out of any text: lower-cased, only letters, numbers and "-" kept, at most 32 characters,
    // "dev" when nothing is left.
    static std::string sanitizeScope(const std::string& text);
};

// The text with every trailing "/" removed.
std::string trimmingTrailingSlashes(std::string text);

} // namespace PallimorCloud
