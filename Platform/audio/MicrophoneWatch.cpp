#include "Platform/audio/MicrophoneWatch.h"

#include "Platform/audio/AudioDeviceEvents.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/PlatformLog.h"

#include <QThreadPool>

#include <exception>
#include <string>

namespace Platform {

namespace {

std::shared_ptr<AudioDeviceEvents> openMicrophoneWatch(const std::function<void()>& changed) {
    AudioDeviceEvents::Handlers handlers;
    handlers.inputAdded = [changed](const std::string&) { changed(); };
    handlers.inputRemoved = [changed](const std::string&) { changed(); };
    try {
        return std::make_shared<AudioDeviceEvents>(std::move(handlers));
    } catch (const std::exception& error) {
        qCWarning(platformLog, "microphone changes not watched: %s", error.what());
        return nullptr;
    }
}

} // namespace

QCoro::Task<std::shared_ptr<AudioDeviceEvents>> watchMicrophones(std::function<void()> changed) {
    auto job = [changed = std::move(changed)] { return openMicrophoneWatch(changed); };
    auto opening = runInPool(std::move(job));
    auto watch = co_await std::move(opening);
    co_return watch;
}

void releaseMicrophoneWatch(std::shared_ptr<AudioDeviceEvents> watch) {
    if (watch) blockingPool()->start([watch = std::move(watch)]() mutable { watch.reset(); });
}

} // namespace Platform
