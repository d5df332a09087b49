#pragma once

// What can be recorded: the displays (each with a small picture, refreshed every 1.5 s while started, in which this
// application's own windows do not show), the application windows on screen, and the microphones and cameras a take
// may use.
//
// `enumerate()` reads everything on a pool thread and publishes on the main thread; the lists change only there.
// It runs once per `start()`, whenever the owner awaits it, and when the hardware changes: a RandR screen change,
// a source of the sound server appearing or going away, a video node appearing or going away under /dev. A read
// that fails (no X display) leaves the lists as they were. Windows of this process never appear; of the rest,
// those with a title, an application and a frame of at least 80 × 80 points, sorted by application name
// (case-insensitively, stable), the first 24.
//
// Main thread only.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>
#include <QFileSystemWatcher>
#include <QImage>
#include <QTimer>

#include "CaptureEngine/Camera/CameraDevices.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/x11/Display.h"
#include "Platform/x11/X11Windows.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class AudioDeviceEvents;
class X11DisplayEvents;
} // namespace Platform

namespace App {

struct DisplaySource {
    uint32_t id = 0;
    std::string name;
    bool isMain = false;
    Platform::Rect frame; // global bottom-left points
    QImage thumbnail;     // null until a capture for this list completed
    bool operator==(const DisplaySource& other) const {
        return id == other.id && name == other.name && isMain == other.isMain && frame == other.frame &&
               thumbnail.cacheKey() == other.thumbnail.cacheKey();
    }
};

struct WindowSource {
    uint32_t id = 0;
    std::string title;
    std::string appName;
    bool operator==(const WindowSource&) const = default;
};

class SourceEnumerator : public QObject {
    Q_OBJECT

public:
    static constexpr int thumbnailIntervalMs = 1500;
    static constexpr int thumbnailWidth = 240;
    static constexpr size_t maxWindows = 24;

    explicit SourceEnumerator(QObject* parent = nullptr);
    ~SourceEnumerator() override;

    const std::vector<DisplaySource>& displays() const { return displays_; }
    const std::vector<WindowSource>& windows() const { return windows_; }
    const std::vector<Platform::AudioInputDevice>& microphones() const { return microphones_; }
    const std::vector<CaptureEngine::CameraDevices::Info>& cameras() const { return cameras_; }
    bool isRunning() const { return running_; }

    void start();
    void stop();
    QCoro::Task<void> enumerate();

    // The window list's rule, over what the X server lists: on screen, titled, with an application, at least
    // 80 × 80, not of process `ownPid`; sorted by application name, at most 24.
    static std::vector<WindowSource> selectWindows(const std::vector<Platform::WindowInfo>& windows, uint32_t ownPid);

signals:
    void displaysChanged();
    void windowsChanged();
    void devicesChanged();

private:
    void refreshThumbnails();
    void watchHardware();
    void applyThumbnail(uint32_t displayID, QImage image);

    std::vector<DisplaySource> displays_;
    std::vector<WindowSource> windows_;
    std::vector<Platform::AudioInputDevice> microphones_;
    std::vector<CaptureEngine::CameraDevices::Info> cameras_;
    bool running_ = false;
    QTimer thumbnailTimer_;
    QFileSystemWatcher deviceNodes_;
    std::unique_ptr<Platform::X11DisplayEvents> displayEvents_;
    std::shared_ptr<Platform::AudioDeviceEvents> soundEvents_;
    bool watching_ = false;
};

} // namespace App
