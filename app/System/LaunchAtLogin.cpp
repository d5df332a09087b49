#include "app/System/LaunchAtLogin.h"

#include "app/Common/AppLog.h"

#include "Platform/Async.h"
#include "Platform/FileWriting.h"

#include <QCoreApplication>

namespace App {

Platform::AutostartEntry LaunchAtLogin::standardEntry() {
    return {Platform::AutostartEntry::standardFile("pallimor"), "Pallimor",
            QCoreApplication::applicationFilePath().toStdString()};
}

bool LaunchAtLogin::setBlocking(bool wanted, const Platform::AutostartEntry& entry) {
    bool enabled = Platform::isAutostartEnabled(entry.file);
    if (enabled == wanted) return true;
    try {
        if (wanted) {
            Platform::enableAutostart(entry);
        } else {
            Platform::disableAutostart(entry.file);
        }
        return true;
    } catch (const std::exception& error) {
        qCWarning(appSystemLog).noquote() << "[launch-at-login] toggle to" << (wanted ? "true" : "false")
                                          << "failed:" << QString::fromUtf8(error.what());
        return false;
    }
}

QCoro::Task<bool> LaunchAtLogin::set(bool wanted, Platform::AutostartEntry entry) {
    auto job = [wanted, entry = std::move(entry)] { return setBlocking(wanted, entry); };
    auto done = co_await Platform::runInPool(std::move(job));
    co_return done;
}

QCoro::Task<bool> LaunchAtLogin::isEnabled(Platform::AutostartEntry entry) {
    auto job = [file = std::move(entry.file)] { return Platform::isAutostartEnabled(file); };
    auto enabled = co_await Platform::runInPool(std::move(job));
    co_return enabled;
}

} // namespace App
