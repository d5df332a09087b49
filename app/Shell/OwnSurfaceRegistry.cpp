#include "app/Shell/OwnSurfaceRegistry.h"

#include "Platform/foundation/HostClock.h"
#include "Platform/x11/X11ClickSource.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace App::OwnSurfaceRegistry {

namespace {

// Enough for the presses and activations a take has not judged yet: it judges each within a second or two.
constexpr std::size_t keptNotes = 16;

// The ids, presses and tray activations as the main thread last saw them, for a take's telemetry to read on its own
// thread.
struct Live {
    std::mutex lock;
    std::vector<uint32_t> ids;
    std::deque<CaptureEngine::ReceivedPress> presses; // the latest last
    std::deque<Platform::MediaTime> trayActivations;  // the latest last
};

struct Surfaces {
    std::vector<QPointer<QSystemTrayIcon>> icons;
    std::shared_ptr<Live> live = std::make_shared<Live>();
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

template <typename T>
void keepLatest(std::deque<T>& kept, T latest) {
    kept.push_back(std::move(latest));
    if (kept.size() > keptNotes) kept.pop_front();
}

// Qt stamps a mouse event with the X server's time of the press, as the click source stamps the raw event of the
// same press. A press outside the window is one a popup's grab routed to it: it landed elsewhere.
void notePress(const QWindow& window, const QMouseEvent& press) {
    std::string button;
    if (press.button() == Qt::LeftButton) button = "left";
    if (press.button() == Qt::RightButton) button = "right";
    if (button.empty() || !QRectF(QPointF(), window.size()).contains(press.position())) return;
    const int64_t stamped =
        Platform::X11ClickSource::hostNanoseconds(uint32_t(press.timestamp()), Platform::HostClock::nowNanoseconds());
    const std::lock_guard held(surfaces().live->lock);
    keepLatest(surfaces().live->presses, {button, Platform::MediaTime::fromNanoseconds(stamped)});
}

// A click on the icon, as the tray tells it: a StatusNotifier host activates the icon after the press's release, an
// embedding tray as the icon's own window is pressed. A middle click is no press a take records.
void noteTrayActivation(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::MiddleClick || reason == QSystemTrayIcon::Unknown) return;
    const std::lock_guard held(surfaces().live->lock);
    keepLatest(surfaces().live->trayActivations, Platform::HostClock::now());
}

// Qt tells a window when it is shown or hidden and when its native window is made or made anew, and hands it each
// press (to the window first, then to the widget under the pointer); the filter sees every object's events, so it
// looks at the kind of event before anything else.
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
        case QEvent::MouseButtonPress:
            if (watched->isWindowType()) notePress(*static_cast<QWindow*>(watched), *static_cast<QMouseEvent*>(event));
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
    QObject::connect(icon, &QSystemTrayIcon::activated, icon, noteTrayActivation);
}

std::function<std::vector<uint32_t>()> windowsNow() {
    watchTopLevels();
    return [live = surfaces().live] {
        const std::lock_guard held(live->lock);
        return live->ids;
    };
}

std::function<std::vector<CaptureEngine::ReceivedPress>()> pressesNow() {
    watchTopLevels();
    return [live = surfaces().live] {
        const std::lock_guard held(live->lock);
        return std::vector<CaptureEngine::ReceivedPress>(live->presses.begin(), live->presses.end());
    };
}

std::function<std::vector<Platform::MediaTime>()> trayActivationsNow() {
    return [live = surfaces().live] {
        const std::lock_guard held(live->lock);
        return std::vector<Platform::MediaTime>(live->trayActivations.begin(), live->trayActivations.end());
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
