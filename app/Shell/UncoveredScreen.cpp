#include "app/Shell/UncoveredScreen.h"

#include "Platform/foundation/Async.h"
#include "Platform/x11/X11Windows.h"
#include "app/Common/AppLog.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace App::UncoveredScreen {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds grace(redrawGraceMs);
constexpr milliseconds offScreenDeadline(2000);
constexpr milliseconds pollInterval(10);

struct Hidden {
    uint32_t window = 0; // its X id
    Clock::time_point at;
};

// The windows hidden less than the grace ago; older ones are forgotten as this is read.
std::vector<Hidden>& recentlyHidden() {
    static std::vector<Hidden> hidden;
    const Clock::time_point now = Clock::now();
    std::erase_if(hidden, [now](const Hidden& window) { return now - window.at >= grace; });
    return hidden;
}

// The filter sees every object's events, so it looks at the kind of event before anything else.
class HideWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->internalWinId() != 0)
            recentlyHidden().push_back({static_cast<uint32_t>(widget->internalWinId()), Clock::now()});
        return false;
    }
};

bool noneShows(const std::vector<uint32_t>& windows) {
    try {
        return Platform::X11Windows().noneShows(windows);
    } catch (const Platform::X11Error&) {
        return true; // no display: nothing shows
    }
}

} // namespace

void watch() {
    static QPointer<HideWatcher> watcher;
    QCoreApplication* application = QCoreApplication::instance();
    if (watcher != nullptr || application == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    watcher = new HideWatcher(application);
    application->installEventFilter(watcher);
}

QCoro::Task<void> drawn() {
    const std::vector<Hidden> hidden = recentlyHidden();
    if (hidden.empty()) co_return;
    std::vector<uint32_t> windows;
    Clock::time_point last = hidden.front().at;
    for (const Hidden& window : hidden) {
        windows.push_back(window.window);
        last = std::max(last, window.at);
    }
    const Clock::time_point deadline = Clock::now() + offScreenDeadline;
    for (;;) {
        auto job = [windows] { return noneShows(windows); };
        auto asking = Platform::runInPool(std::move(job));
        const bool gone = co_await std::move(asking);
        if (gone) break;
        if (Clock::now() >= deadline) {
            qCWarning(appShellLog, "a window the take waits for is still on screen after %lld ms; the take starts",
                      static_cast<long long>(offScreenDeadline.count()));
            break;
        }
        auto polling = QCoro::sleepFor(pollInterval);
        co_await std::move(polling);
    }
    const auto redrawing = std::chrono::ceil<milliseconds>(last + grace - Clock::now());
    if (redrawing > milliseconds::zero()) {
        auto sleeping = QCoro::sleepFor(redrawing);
        co_await std::move(sleeping);
    }
}

} // namespace App::UncoveredScreen
