#include "app/Shell/DesktopIntegration.h"

#include "PallimorCloud/PallimorConfig.h"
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

Platform::ApplicationEntry entry(const std::filesystem::path& executable) {
    Platform::ApplicationEntry made;
    made.entryName = entryName;
    made.dbusActivatable = true;
    made.formerEntryNames = {"pallimor"};
    made.applicationName = "Pallimor";
    made.comment = "Record the screen, edit the take and share it";
    made.executable = executable;
    made.schemes = {PallimorCloud::PallimorConfig::callbackScheme};
    made.documents = {{bundleMimeType, "Pallimor project", "*.pallimor", "inode/directory", "pallimor"}};
    return made;
}

void refresh() { installInPool(entry(QCoreApplication::applicationFilePath().toStdString())); }

} // namespace App::DesktopIntegration
