#include "app/Modes/CloudCommandRunner.h"

#include "Platform/foundation/Async.h"
#include "app/Common/PrintableText.h"
#include "app/Modes/TaskRunner.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace App::CloudCommandRunner {
namespace {

// The status when the body never stores one.
constexpr int unfinishedStatus = 1;

bool displayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Keeps the process's application object for the command, making one when none exists.
class ApplicationScope {
public:
    // `gui`: a GUI application even without a display (the browser is reached through one).
    explicit ApplicationScope(bool gui) {
        if (QCoreApplication::instance()) return;
        if (gui || displayNamed()) {
            // A display that cannot be opened falls back to the offscreen platform instead of aborting.
            if (!std::getenv("QT_QPA_PLATFORM"))
                setenv("QT_QPA_PLATFORM", displayNamed() ? "xcb;wayland;offscreen" : "offscreen", 1);
            application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        } else {
            application_ = std::make_unique<QCoreApplication>(argc_, argv_);
        }
        // The application set the C library's locale from the environment; the command's texts never follow it.
        std::setlocale(LC_ALL, "C");
    }

private:
    int argc_ = 1;
    char name_[9] = "pallimor";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

void write(std::FILE* stream, const std::string& line) {
    static std::mutex mutex; // lines come from the task's thread and the uploader's workers: keep each whole
    std::lock_guard lock(mutex);
    std::fputs((line + "\n").c_str(), stream);
    std::fflush(stream);
}

QCoro::Task<void> settle(Body body, std::shared_ptr<std::atomic<int>> code) {
    try {
        auto task = body();
        code->store(co_await std::move(task));
    } catch (const std::exception& error) {
        printError(std::string("pallimor: ") + error.what());
    }
}

// Settles on the main thread: the body's awaits resume there, and the loop that waits for it answers the desktop
// (an X11 clipboard owner must serve every paste itself) until the body ends.
int runSettled(Body body) {
    auto code = std::make_shared<std::atomic<int>>(unfinishedStatus);
    TaskRunner::runToEnd<void>([&body, code] { return settle(std::move(body), code); });
    // A clipboard change the body handed over at its very end is applied before the process exits.
    QCoreApplication::processEvents();
    return code->load();
}

} // namespace

int runAsync(Body body) {
    ApplicationScope application(false);
    return runSettled(std::move(body));
}

int runOnAppLoop(Body body) {
    ApplicationScope application(true);
    return runSettled(std::move(body));
}

void printLine(const std::string& line) { write(stdout, line); }
std::string shown(const std::string& text) { return printableText(text); }
void printShownLine(const std::string& line) { write(stdout, shown(line)); }
void printError(const std::string& line) { write(stderr, line); }

} // namespace App::CloudCommandRunner
