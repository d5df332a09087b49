#include "app/System/DiskSpaceMonitor.h"

#include "Platform/files/VolumeSpace.h"
#include "Platform/foundation/Async.h"
#include "app/Common/Detached.h"

#include <QPointer>

namespace App {
namespace {

constexpr int64_t comfortableBytes = 5'000'000'000;

} // namespace

DiskStatus diskStatus(int64_t freeBytes) {
    if (freeBytes >= comfortableBytes) return DiskStatus::ok;
    if (freeBytes >= diskSpaceFloorBytes) return DiskStatus::warn;
    return DiskStatus::blocked;
}

DiskHealth diskHealth(int64_t freeBytes) {
    if (freeBytes > comfortableBytes) return DiskHealth::healthy;
    // At exactly the floor a take may still start, so the Settings window must not call it too low to record.
    if (freeBytes >= diskSpaceFloorBytes) return DiskHealth::low;
    return DiskHealth::blocked;
}

DiskSpaceMonitor::DiskSpaceMonitor(std::filesystem::path directory, std::optional<int64_t> injectedFreeBytes,
                                   QObject* parent)
    : QObject(parent), directory_(std::move(directory)), injectedFreeBytes_(injectedFreeBytes) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { runDetached(refresh()); });
    if (injectedFreeBytes_)
        apply(*injectedFreeBytes_);
    else
        runDetached(refresh());
}

int64_t DiskSpaceMonitor::availableBytes(const std::filesystem::path& directory) {
    return Platform::VolumeSpace::availableBytes(directory).value_or(std::numeric_limits<int64_t>::max());
}

QCoro::Task<void> DiskSpaceMonitor::refresh() {
    if (injectedFreeBytes_) {
        apply(*injectedFreeBytes_);
        co_return;
    }
    QPointer<DiskSpaceMonitor> self(this);
    const uint64_t measurement = ++measurementsStarted_;
    std::filesystem::path folder = directory_;
    auto job = [folder] { return availableBytes(folder); };
    auto measuring = Platform::runInPool(std::move(job));
    int64_t free = co_await std::move(measuring);
    if (!self || measurement < self->newestPublished_) co_return;
    self->newestPublished_ = measurement;
    self->apply(free);
}

void DiskSpaceMonitor::start() {
    runDetached(refresh());
    timer_.start();
}

void DiskSpaceMonitor::stop() { timer_.stop(); }

void DiskSpaceMonitor::apply(int64_t free) {
    freeBytes_ = free;
    status_ = diskStatus(free);
    emit changed();
}

} // namespace App
