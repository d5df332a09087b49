#include "app/System/SourceEnumerator.h"

#include "CaptureEngine/Audio/MicDevices.h"
#include "Platform/audio/MicrophoneWatch.h"
#include "Platform/foundation/Async.h"
#include "Platform/x11/X11DisplayEvents.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Screenshot.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"

#include <QCollator>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace App {
namespace {

// One reading of everything, made on a pool thread.
struct Reading {
    std::optional<Platform::DisplayLayout> layout;
    std::optional<std::vector<Platform::WindowInfo>> windows;
    std::vector<Platform::AudioInputDevice> microphones;
    std::vector<CaptureEngine::CameraDevices::Info> cameras;
};

Reading readSources() {
    Reading reading;
    try {
        reading.layout = Platform::X11Displays::current();
        reading.windows = Platform::X11Windows().list();
    } catch (const std::exception& error) {
        // No X display: the lists stay as they were.
        qCWarning(appSystemLog, "displays and windows not listed: %s", error.what());
    }
    reading.microphones = CaptureEngine::MicDevices::available();
    reading.cameras = CaptureEngine::CameraDevices::list();
    return reading;
}

std::vector<DisplaySource> displaySources(const Platform::DisplayLayout& layout) {
    std::vector<DisplaySource> list;
    const Platform::Display* main = layout.mainDisplay();
    for (const Platform::Display& display : layout.displays) {
        DisplaySource source;
        source.id = display.id;
        const bool isMain = main && main->id == display.id;
        source.name = !display.name.empty() ? display.name
                      : isMain              ? std::string("Built-in Display")
                                            : "Display " + std::to_string(display.id);
        source.isMain = isMain;
        source.frame = display.frame;
        list.push_back(std::move(source));
    }
    return list;
}

int thumbnailHeight(const Platform::Rect& frame) {
    const double width = std::max(frame.width, 1.0);
    return std::max(1, int(frame.height * SourceEnumerator::thumbnailWidth / width));
}

// The application's windows on screen (the popover that shows the thumbnails among them): a take leaves its own
// windows out, and so does its preview.
std::vector<uint32_t> ownMappedWindows() {
    std::vector<uint32_t> ids;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() != nullptr && window->isVisible()) ids.push_back(uint32_t(window->winId()));
    return ids;
}

// Thumbnails are taken again every few moments while the popover shows: a server that refuses them (XWayland gives
// no picture of its root) would otherwise write the same line each time.
void warnOnce(const std::string& line) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lock(mutex);
    if (said.insert(line).second) qCWarning(appSystemLog, "%s", line.c_str());
}

QCoro::Task<void> captureThumbnail(QPointer<SourceEnumerator> enumerator, DisplaySource display,
                                   std::vector<uint32_t> excluded, std::function<void(uint32_t, QImage)> apply) {
    const uint32_t id = display.id;
    const int height = thumbnailHeight(display.frame);
    auto job = [id, height, excluded = std::move(excluded)] {
        const int width = SourceEnumerator::thumbnailWidth;
        if (!excluded.empty()) {
            try {
                return Platform::X11Screenshot::captureDisplay(id, width, height, excluded);
            } catch (const std::exception& error) {
                // A server without Composite or shared memory cannot leave them out: a picture with them beats none.
                warnOnce("thumbnail of display " + std::to_string(id) +
                         " with this application's windows in it: " + error.what());
            }
        }
        try {
            return Platform::X11Screenshot::captureDisplay(id, width, height);
        } catch (const std::exception& error) {
            warnOnce("no thumbnail of display " + std::to_string(id) + ": " + error.what());
            return QImage();
        }
    };
    auto capturing = Platform::runInPool(std::move(job));
    QImage image = co_await std::move(capturing);
    if (enumerator && !image.isNull()) apply(id, std::move(image));
}

} // namespace

SourceEnumerator::SourceEnumerator(QObject* parent) : QObject(parent) {
    thumbnailTimer_.setInterval(thumbnailIntervalMs);
    connect(&thumbnailTimer_, &QTimer::timeout, this, &SourceEnumerator::refreshThumbnails);
    connect(&deviceNodes_, &QFileSystemWatcher::directoryChanged, this, [this] { runDetached(enumerate()); });
}

// The microphone watch ends on the pool: dropping it waits for the sound server's event thread.
SourceEnumerator::~SourceEnumerator() { Platform::releaseMicrophoneWatch(std::move(soundEvents_)); }

void SourceEnumerator::start() {
    if (running_) return;
    running_ = true;
    watchHardware();
    runDetached(enumerate());
    refreshThumbnails();
    thumbnailTimer_.start();
}

void SourceEnumerator::stop() {
    running_ = false;
    thumbnailTimer_.stop();
}

std::vector<WindowSource> SourceEnumerator::selectWindows(const std::vector<Platform::WindowInfo>& windows,
                                                          uint32_t ownPid) {
    std::vector<const Platform::WindowInfo*> kept;
    for (const auto& window : windows) {
        if (window.ownerName.empty() || !window.isOnScreen || window.title.empty()) continue;
        if (window.frame.width < 80 || window.frame.height < 80) continue;
        if (window.processID && *window.processID == ownPid) continue;
        kept.push_back(&window);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(kept.begin(), kept.end(), [&](const auto* a, const auto* b) {
        return collator.compare(QString::fromStdString(a->ownerName), QString::fromStdString(b->ownerName)) < 0;
    });
    std::vector<WindowSource> list;
    for (size_t i = 0; i < kept.size() && i < maxWindows; ++i)
        list.push_back({kept[i]->id, kept[i]->title, kept[i]->ownerName});
    return list;
}

QCoro::Task<void> SourceEnumerator::enumerate() {
    QPointer<SourceEnumerator> self(this);
    auto job = [] { return readSources(); };
    auto reading = Platform::runInPool(std::move(job));
    Reading read = co_await std::move(reading);
    if (!self) co_return;
    if (read.layout && read.windows) {
        displays_ = displaySources(*read.layout);
        windows_ = selectWindows(*read.windows, uint32_t(getpid()));
        emit displaysChanged();
        emit windowsChanged();
    }
    if (read.microphones != microphones_ || read.cameras != cameras_) {
        microphones_ = std::move(read.microphones);
        cameras_ = std::move(read.cameras);
        emit devicesChanged();
    }
    refreshThumbnails();
}

void SourceEnumerator::refreshThumbnails() {
    QPointer<SourceEnumerator> self(this);
    auto apply = [self](uint32_t id, QImage image) {
        if (self) self->applyThumbnail(id, std::move(image));
    };
    const std::vector<uint32_t> excluded = ownMappedWindows();
    for (const DisplaySource& display : displays_) runDetached(captureThumbnail(self, display, excluded, apply));
}

void SourceEnumerator::applyThumbnail(uint32_t displayID, QImage image) {
    auto found = std::find_if(displays_.begin(), displays_.end(), [&](const auto& d) { return d.id == displayID; });
    if (found == displays_.end()) return;
    found->thumbnail = std::move(image);
    emit displaysChanged();
}

// Hardware is watched from the first start on, for the life of the enumerator: the watches cost nothing while
// nothing changes, and a take's sources should follow a monitor or a microphone plugged in meanwhile.
void SourceEnumerator::watchHardware() {
    if (watching_) return;
    watching_ = true;
    deviceNodes_.addPath("/dev");
    QPointer<SourceEnumerator> self(this);
    auto changed = [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) runDetached(self->enumerate());
            },
            Qt::QueuedConnection);
    };
    try {
        displayEvents_ = std::make_unique<Platform::X11DisplayEvents>(changed);
    } catch (const std::exception& error) {
        // Without an X display there is nothing to watch; the next start tries again.
        qCWarning(appSystemLog, "display changes not watched: %s", error.what());
        watching_ = false;
    }
    auto watch = [](QPointer<SourceEnumerator> enumerator, std::function<void()> changed) -> QCoro::Task<void> {
        auto opening = Platform::watchMicrophones(std::move(changed));
        auto events = co_await std::move(opening);
        // A watch that lands after the enumerator went, or one it already holds from an earlier start, also ends on
        // the pool.
        if (enumerator) events = std::exchange(enumerator->soundEvents_, std::move(events));
        Platform::releaseMicrophoneWatch(std::move(events));
    };
    runDetached(watch(self, std::move(changed)));
}

} // namespace App
