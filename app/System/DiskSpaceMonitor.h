#pragma once

// The free space of the volume that holds the recordings, so that a take never has to stop partway for lack of it.
//
// A monitor measures one folder's volume (its nearest existing ancestor while the folder does not exist yet) on a
// pool thread and publishes the free bytes and their `DiskStatus` on the main thread; every measurement publishes,
// also when nothing changed. Started, it measures at once and then every 10 seconds; `start()` again replaces the
// timer, `stop()` ends it and is harmless when idle. A volume that cannot be read counts as unlimited.
//
// Main thread only.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include "app/Common/RecordingsLocation.h"

#include <QCoroTask>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

namespace App {

// The popover's verdict: `ok` from 5,000,000,000 free bytes, `warn` from 2,000,000,000, `blocked` below.
enum class DiskStatus { ok, warn, blocked };
// The Settings window's verdict on the same bytes: `healthy` above 5,000,000,000, `low` above 2,000,000,000,
// `blocked` below it (a take may start at exactly 2,000,000,000, so neither verdict blocks there).
enum class DiskHealth { healthy, low, blocked };

DiskStatus diskStatus(int64_t freeBytes);
DiskHealth diskHealth(int64_t freeBytes);

// The free bytes a take needs before it may start.
inline constexpr int64_t diskSpaceFloorBytes = 2'000'000'000;

class DiskSpaceMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr int intervalMs = 10'000;

    // With `injectedFreeBytes`, every measurement yields that value (published at once, before this returns);
    // otherwise the first measurement is started here and lands on a later turn of the event loop.
    explicit DiskSpaceMonitor(std::filesystem::path directory, std::optional<int64_t> injectedFreeBytes = {},
                              QObject* parent = nullptr);

    int64_t freeBytes() const { return freeBytes_; }
    DiskStatus status() const { return status_; }
    const std::filesystem::path& directory() const { return directory_; }
    bool isRunning() const { return timer_.isActive(); }

    // One measurement, published when it is done, unless a measurement started after it was published first.
    QCoro::Task<void> refresh();
    void start();
    void stop();

    // The free bytes of the volume holding `directory`; int64 max when it cannot be read. Blocks; any thread.
    static int64_t availableBytes(const std::filesystem::path& directory);

signals:
    void changed();

private:
    void apply(int64_t free);

    int64_t freeBytes_ = std::numeric_limits<int64_t>::max();
    DiskStatus status_ = DiskStatus::ok;
    std::filesystem::path directory_;
    QTimer timer_;
    std::optional<int64_t> injectedFreeBytes_;
    // Measurements run on the pool and may end out of order; an older one must not overwrite a newer one.
    uint64_t measurementsStarted_ = 0;
    uint64_t newestPublished_ = 0;
};

} // namespace App
