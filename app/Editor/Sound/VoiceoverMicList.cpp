#include "app/Editor/Sound/VoiceoverMicList.h"

#include "Platform/audio/MicrophoneWatch.h"
#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Common/OnMainThread.h"

#include <QPointer>

#include <algorithm>
#include <functional>

namespace App {

namespace {

std::vector<MicLevelMonitor::MicDevice> listDevices() {
    try {
        return MicLevelMonitor::enumerateDevices();
    } catch (const std::exception& error) {
        qCWarning(appEditorLog, "microphones not listed: %s", error.what());
        return {};
    }
}

} // namespace

VoiceoverMicList::VoiceoverMicList(QObject* parent) : QObject(parent) {}

VoiceoverMicList::~VoiceoverMicList() {
    // The watch stops on the pool, since its destructor waits for the sound server's thread.
    Platform::releaseMicrophoneWatch(std::move(deviceEvents_));
}

void VoiceoverMicList::open() {
    if (isOpen_) return;
    isOpen_ = true;
    auto opening = [](QPointer<VoiceoverMicList> self) -> QCoro::Task<void> {
        auto listing = Platform::runInPool(&listDevices);
        auto devices = co_await std::move(listing);
        if (self && self->isOpen_) self->listed(std::move(devices), true);
    };
    runDetached(opening(QPointer<VoiceoverMicList>(this)));
}

void VoiceoverMicList::close() {
    isOpen_ = false;
    ++watchGeneration_;
    Platform::releaseMicrophoneWatch(std::move(deviceEvents_));
}

void VoiceoverMicList::watch() {
    const uint64_t generation = ++watchGeneration_;
    QPointer<VoiceoverMicList> self(this);
    auto changed = [self] { onMainThread(self, [](VoiceoverMicList& list) { list.refresh(); }); };
    auto watching = [](QPointer<VoiceoverMicList> list, uint64_t generation,
                       std::function<void()> changed) -> QCoro::Task<void> {
        auto opening = Platform::watchMicrophones(std::move(changed));
        auto events = co_await std::move(opening);
        // A watch that arrives after the list closed (or reopened) is dropped.
        if (list && list->isOpen_ && generation == list->watchGeneration_)
            list->deviceEvents_ = std::move(events);
        else
            Platform::releaseMicrophoneWatch(std::move(events));
    };
    runDetached(watching(self, generation, std::move(changed)));
}

void VoiceoverMicList::refresh() {
    auto listing = [](QPointer<VoiceoverMicList> self) -> QCoro::Task<void> {
        auto reading = Platform::runInPool(&listDevices);
        auto devices = co_await std::move(reading);
        if (self && self->isOpen_) self->listed(std::move(devices), false);
    };
    runDetached(listing(QPointer<VoiceoverMicList>(this)));
}

void VoiceoverMicList::listed(std::vector<Device> devices, bool first) {
    const bool otherDevices =
        first || !std::equal(devices_.begin(), devices_.end(), devices.begin(), devices.end(),
                             [](const Device& shown, const Device& read) { return shown.id == read.id; });
    devices_ = std::move(devices);
    if (first) watch();
    emit changed(otherDevices);
}

} // namespace App
