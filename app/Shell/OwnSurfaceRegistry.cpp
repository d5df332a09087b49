#include "app/Shell/OwnSurfaceRegistry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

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
    std::vector<QPointer<QSystemTrayIcon>> icons;
    std::shared_ptr<LiveIds> live = std::make_shared<LiveIds>();
};

Surfaces& surfaces() {
    static Surfaces registered;
    return registered;
}

void refreshLiveIds() {
    std::vector<uint32_t> ids;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->handle() != nullptr) ids.push_back(static_cast<uint32_t>(window->winId()));
    const std::lock_guard held(surfaces().live->lock);
    surfaces().live->ids = std::move(ids);
}

// Qt tells a window when it is shown or hidden and when its native window is made or made anew; the filter sees
// every object's events, so it looks at the kind of event before anything else.
class TopLevelWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WinIdChange:
        case QEvent::PlatformSurface:
            if (isTopLevel(watched)) refreshLiveIds();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool isTopLevel(QObject* watched) {
        if (watched->isWindowType()) return static_cast<QWindow*>(watched)->isTopLevel();
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    }
};

void watchTopLevels() {
    static QPointer<TopLevelWatcher> watcher;
    QCoreApplication* application = QCoreApplication::instance();
    if (watcher == nullptr && application != nullptr) {
        watcher = new TopLevelWatcher(application);
        application->installEventFilter(watcher);
    }
    refreshLiveIds();
}

template <typename T>
void forget(std::vector<QPointer<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<T>& item) { return item.isNull(); }),
               list.end());
}

} // namespace

void addTrayIcon(QSystemTrayIcon* icon) {
    forget(surfaces().icons);
    surfaces().icons.emplace_back(icon);
}

std::function<std::vector<uint32_t>()> windowsNow() {
    watchTopLevels();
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
