#include "app/Shell/OwnSurfaceRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <mutex>

namespace App::OwnSurfaceRegistry {

namespace {

// The ids as the main thread last saw them, for a take's telemetry to read on its own thread.
struct LiveIds {
    std::mutex lock;
    std::vector<uint32_t> ids;
};

struct Surfaces {
    std::vector<QPointer<QWidget>> windows;
    std::vector<QPointer<QSystemTrayIcon>> icons;
    std::shared_ptr<LiveIds> live = std::make_shared<LiveIds>();
};

Surfaces& surfaces() {
    static Surfaces registered;
    return registered;
}

template <typename T>
void forget(std::vector<QPointer<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<T>& item) { return item.isNull(); }),
               list.end());
}

void refreshLiveIds() {
    std::vector<uint32_t> ids;
    for (const auto& window : surfaces().windows)
        if (window && window->internalWinId()) ids.push_back(static_cast<uint32_t>(window->internalWinId()));
    const std::lock_guard held(surfaces().live->lock);
    surfaces().live->ids = std::move(ids);
}

// Qt tells a widget when its native window is made or made anew.
class WinIdWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange) refreshLiveIds();
        return false;
    }
};

} // namespace

void addWindow(QWidget* window) {
    static WinIdWatcher* watcher = new WinIdWatcher(qApp);
    forget(surfaces().windows);
    surfaces().windows.emplace_back(window);
    window->installEventFilter(watcher);
    refreshLiveIds();
}

void addTrayIcon(QSystemTrayIcon* icon) {
    forget(surfaces().icons);
    surfaces().icons.emplace_back(icon);
}

std::vector<uint32_t> windows() {
    std::vector<uint32_t> ids;
    for (const auto& window : surfaces().windows)
        if (window) ids.push_back(static_cast<uint32_t>(window->winId()));
    refreshLiveIds();
    return ids;
}

std::function<std::vector<uint32_t>()> windowsNow() {
    return [live = surfaces().live] {
        const std::lock_guard held(live->lock);
        return live->ids;
    };
}

std::vector<Platform::Rect> areas() {
    std::vector<Platform::Rect> placed;
    for (const auto& icon : surfaces().icons) {
        const QRect area = icon ? icon->geometry() : QRect();
        if (!area.isEmpty())
            placed.push_back({double(area.x()), double(area.y()), double(area.width()), double(area.height())});
    }
    return placed;
}

} // namespace App::OwnSurfaceRegistry
