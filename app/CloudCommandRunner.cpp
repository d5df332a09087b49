#include "app/CloudCommandRunner.h"

#include "Platform/Async.h"
#include "app/HeadlessReport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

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

} // namespace

int runAsync(Body body) {
    ApplicationScope application(false);
    auto code = std::make_shared<std::atomic<int>>(unfinishedStatus);
    std::binary_semaphore done(0);
    std::thread task([&body, code, &done] {
        Platform::blockOn(settle(std::move(body), code));
        done.release();
    });
    constexpr auto answerEvery = std::chrono::milliseconds(20);
    while (!done.try_acquire_for(answerEvery)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    task.join();
    // A clipboard change the task handed over at its very end is applied before the process exits.
    QCoreApplication::processEvents();
    return code->load();
}

int runOnAppLoop(Body body) {
    ApplicationScope application(true);
    auto code = std::make_shared<std::atomic<int>>(unfinishedStatus);
    auto finished = std::make_shared<bool>(false);
    auto start = [body = std::move(body), code, finished]() mutable {
        auto run = [](Body body, std::shared_ptr<std::atomic<int>> code,
                      std::shared_ptr<bool> finished) -> QCoro::Task<void> {
            auto settling = settle(std::move(body), code);
            co_await std::move(settling);
            *finished = true;
            QCoreApplication::exit(0);
        };
        run(std::move(body), code, finished);
    };
    // Started from inside the loop, so that a body that ends at once still finds a loop to stop.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(start));
    while (!*finished) QCoreApplication::exec();
    return code->load();
}

void printLine(const std::string& line) { write(stdout, line); }
std::string shown(const std::string& text) { return HeadlessReport::printable(text); }
void printShownLine(const std::string& line) { write(stdout, shown(line)); }
void printError(const std::string& line) { write(stderr, line); }

} // namespace App::CloudCommandRunner
