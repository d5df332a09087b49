#include "app/Shell/ApplicationLaunch.h"

#include "app/Shell/AppDelegate.h"

namespace App {

bool ApplicationLaunch::isServiceStart(const std::vector<std::string>& arguments) {
    return arguments.size() == 2 && arguments[1] == serviceOption;
}

ApplicationLaunch::ApplicationLaunch(AppDelegate& delegate, When when, QObject* parent)
    : QObject(parent), delegate_(delegate) {
    if (when == When::now) {
        launch();
        return;
    }
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, &ApplicationLaunch::endWhenIdle);
    idle_.start(idleLimit);
    // Callbacks handed on without launching: the process has done its part once they are.
    connect(&delegate_, &AppDelegate::openQueueDrained, this, &ApplicationLaunch::endWhenIdle);
}

void ApplicationLaunch::request(std::vector<std::string> items) {
    if (launching_) {
        delegate_.open(std::move(items));
        return;
    }
    idle_.stop();
    bool needsApplication = AppDelegate::needsApplication(items);
    // A plain activation is the launch itself: the library or the first-run window is what it shows.
    if (!items.empty()) delegate_.open(std::move(items));
    if (needsApplication) launch();
}

void ApplicationLaunch::emptyCall() {
    if (!launching_) endWhenIdle();
}

// On the loop's next turn: the bus's caller has its answer first, and what this turn hands over is queued for it.
void ApplicationLaunch::launch() {
    launching_ = true;
    QTimer::singleShot(0, &delegate_, &AppDelegate::applicationDidFinishLaunching);
}

void ApplicationLaunch::endWhenIdle() {
    if (!launching_ && delegate_.idle()) emit nothingToDo();
}

} // namespace App
