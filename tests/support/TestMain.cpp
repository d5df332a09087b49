#include "Platform/foundation/Async.h"

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

// Every test executable runs on the offscreen platform, so widgets can be built and grabbed without a display;
// the suites that need the real display (the "Env" suites) talk to X11 directly, not through Qt.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Exact texts never depend on the user's locale; QApplication just set it from the environment.
    std::setlocale(LC_ALL, "C");
    testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    // What the last test left to the event loop (deferred deletes, pool jobs and what they send back) ends while
    // the application still stands, not during its teardown.
    Platform::waitForProcessWork();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
