#include "PallimorCloud/Service/PallimorConfig.h"

#include "Platform/network/HttpClient.h"

#include <QDir>
#include <QString>

#include <cstdlib>
#include <mutex>

namespace PallimorCloud {

namespace {

std::mutex overrideMutex;
std::optional<std::string> overrideValue;

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::string productionHost() { return QUrl(QString::fromLatin1(PallimorConfig::defaultBaseURL)).host().toStdString(); }

struct BaseURLOverride {
    std::optional<QUrl> url; // absent: refused
};

// Nothing when the variable is unset or holds only slashes.
std::optional<BaseURLOverride> overrideBaseURL() {
    auto text = environment("PALLIMOR_BASE_URL");
    if (!text) return std::nullopt;
    auto trimmed = trimmingTrailingSlashes(*text);
    if (trimmed.empty()) return std::nullopt;
    QUrl url(QString::fromStdString(trimmed), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return BaseURLOverride{};
    if (!Platform::isPermittedAddress(url.toString(QUrl::FullyEncoded).toStdString())) return BaseURLOverride{};
    return BaseURLOverride{url};
}

bool belongsToProduction(const QString& host) {
    auto lowered = host.toLower().toStdString();
    auto production = productionHost();
    if (lowered == production) return true;
    auto suffix = "." + production;
    return lowered.size() > suffix.size() &&
           lowered.compare(lowered.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::filesystem::path dataHome() {
    // Relative values are invalid by the XDG rules and are ignored like an unset variable.
    if (auto data = environment("XDG_DATA_HOME"); data && std::filesystem::path(*data).is_absolute()) return *data;
    auto home = environment("HOME");
    std::filesystem::path base = home ? *home : QDir::homePath().toStdString();
    return base / ".local" / "share";
}

} // namespace

std::string trimmingTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

PallimorConfig::RefusedBaseURL::RefusedBaseURL()
    : ErrorOf("PALLIMOR_BASE_URL is refused: it must be an https address with a host, or a plain http address "
              "on this computer (localhost, 127.0.0.1 or ::1); nothing was sent") {}

QUrl PallimorConfig::baseURL() {
    if (auto override = overrideBaseURL()) return override->url.value_or(QUrl());
    return QUrl(QString::fromLatin1(defaultBaseURL));
}

void PallimorConfig::requireUsableBaseURL() {
    if (auto override = overrideBaseURL(); override && !override->url) throw RefusedBaseURL();
}

std::optional<std::string> PallimorConfig::profileOverride() {
    std::lock_guard lock(overrideMutex);
    return overrideValue;
}

void PallimorConfig::setProfileOverride(std::optional<std::string> profile) {
    std::lock_guard lock(overrideMutex);
    overrideValue = std::move(profile);
}

std::string PallimorConfig::scope() {
    if (auto profile = profileOverride(); profile && !profile->empty()) return sanitizeScope(*profile);
    if (auto profile = environment("PALLIMOR_PROFILE")) return sanitizeScope(*profile);
    return belongsToProduction(baseURL().host()) ? "prod" : "dev";
}

std::string PallimorConfig::keychainAccount() { return "desktop-token-" + scope(); }

std::filesystem::path PallimorConfig::supportDirectory() { return dataHome() / "Pallimor"; }

std::filesystem::path PallimorConfig::pendingUploadsDirectory() {
    return supportDirectory() / ("pending-uploads-" + scope());
}

std::filesystem::path PallimorConfig::projectsDirectory() { return supportDirectory() / ("projects-" + scope()); }

std::string PallimorConfig::sanitizeScope(const std::string& text) {
    constexpr size_t maximumLength = 32;
    auto lowered = QString::fromStdString(text).toLower();
    std::u32string kept;
    for (char32_t point : lowered.toStdU32String()) {
        if (kept.size() == maximumLength) break;
        if (point == U'-' || QChar::isLetterOrNumber(point)) kept.push_back(point);
    }
    return kept.empty() ? "dev" : QString::fromStdU32String(kept).toStdString();
}

} // namespace PallimorCloud
