#include "app/Shell/DesktopIntegration.h"

#include "PallimorCloud/ApplicationIdentity.h"
#include "Platform/Async.h"
#include "Platform/HandlerRegistration.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

namespace App::DesktopIntegration {

namespace {

QCoro::Task<void> installInPool(Platform::ApplicationEntry wanted) {
    auto job = [wanted] {
        try {
            auto registration = Platform::HandlerRegistration::decide(
                {wanted.executable, wanted.entryName, wanted.entryName, wanted.mimeTypes()});
            if (!registration.allowed()) {
                if (auto line = registration.explanation(); !line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
                return;
            }
            Platform::installApplicationEntry(wanted);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "pallimor: the desktop entry could not be written: %s\n", error.what());
        }
    };
    auto done = Platform::runInPool(std::move(job));
    co_await std::move(done);
}

} // namespace

void refresh() {
    installInPool(
        PallimorCloud::ApplicationIdentity::desktopEntry(QCoreApplication::applicationFilePath().toStdString()));
}

} // namespace App::DesktopIntegration
