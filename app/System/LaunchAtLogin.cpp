#include "app/System/LaunchAtLogin.h"

#include "app/Common/AppLog.h"

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Async.h"

#include <QCoreApplication>

#include <exception>
#include <string>
#include <utility>

namespace App {

Platform::AutostartEntry LaunchAtLogin::standardEntry() {
    return {Platform::AutostartEntry::standardFile("pallimor"), "Pallimor",
            QCoreApplication::applicationFilePath().toStdString()};
}

namespace {

// The log has the error's own text; the window, `shown`.
LaunchAtLogin::Result refused(bool wanted, const char* error, std::string shown) {
    qCWarning(appSystemLog).noquote() << "[launch-at-login] toggle to" << (wanted ? "true" : "false")
                                      << "failed:" << QString::fromUtf8(error);
    return {false, std::move(shown)};
}

} // namespace

LaunchAtLogin::Result LaunchAtLogin::setBlocking(bool wanted, const Platform::AutostartEntry& entry) {
    bool enabled = Platform::isAutostartEnabled(entry.file);
    if (enabled == wanted) return {};
    try {
        if (wanted) {
            Platform::enableAutostart(entry);
        } else {
            Platform::disableAutostart(entry.file);
        }
        return {};
    } catch (const Platform::AutostartRefused& refusal) {
        return refused(wanted, refusal.what(), refusal.what()); // names the folder and what to do about it
    } catch (const std::exception& error) {
        // A file error says what could not be done, not to what end.
        return refused(wanted, error.what(),
                       std::string(wanted ? "Pallimor couldn't be set to start at login: "
                                          : "Pallimor couldn't be kept from starting at login: ") +
                           error.what());
    }
}

QCoro::Task<LaunchAtLogin::Result> LaunchAtLogin::set(bool wanted, Platform::AutostartEntry entry) {
    auto job = [wanted, entry = std::move(entry)] { return setBlocking(wanted, entry); };
    auto running = Platform::runInPool(std::move(job));
    Result done = co_await std::move(running);
    co_return done;
}

QCoro::Task<bool> LaunchAtLogin::isEnabled(Platform::AutostartEntry entry) {
    auto job = [file = std::move(entry.file)] { return Platform::isAutostartEnabled(file); };
    auto reading = Platform::runInPool(std::move(job));
    bool enabled = co_await std::move(reading);
    co_return enabled;
}

} // namespace App
