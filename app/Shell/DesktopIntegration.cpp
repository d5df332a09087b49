#include "app/Shell/DesktopIntegration.h"

#include "PallimorCloud/Account/ApplicationIdentity.h"
#include "Platform/desktop/ApplicationEntry.h"
#include "Platform/desktop/HandlerRegistration.h"
#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <filesystem>

namespace App::DesktopIntegration {

namespace {

QCoro::Task<void> installInPool(Platform::ApplicationEntry wanted) {
    auto job = [wanted] {
        Platform::removeEntryOfMissingProgram(wanted.entryName);
        try {
            auto registration = Platform::HandlerRegistration::decide(
                {wanted.executable, wanted.entryName, wanted.entryName, wanted.mimeTypes(), wanted.opener});
            if (!registration.allowed()) {
                if (auto line = registration.explanation(); !line.empty()) qCWarning(appShellLog, "%s", line.c_str());
                return;
            }
            Platform::installApplicationEntry(wanted);
        } catch (const std::exception& error) {
            qCWarning(appShellLog, "the desktop entry could not be written: %s", error.what());
        }
    };
    auto done = Platform::runInPool(std::move(job));
    co_await std::move(done);
}

} // namespace

QCoro::Task<void> refreshFor(std::filesystem::path executable) {
    auto refreshing = installInPool(PallimorCloud::ApplicationIdentity::desktopEntry(executable));
    co_await std::move(refreshing);
}

void refresh() {
    installInPool(
        PallimorCloud::ApplicationIdentity::desktopEntry(QCoreApplication::applicationFilePath().toStdString()));
}

} // namespace App::DesktopIntegration
