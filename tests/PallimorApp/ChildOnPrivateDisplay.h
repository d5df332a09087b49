#pragma once

// An end-to-end test that drives a window with the pointer runs as a child process of this test program on an X
// display of its own: the pointer it moves, the clipboard it reads and the windows it shows are nobody else's. The
// child, selected by its gtest filter and told by `childVariable` that it is the child, prints a line per stage it
// passed; the parent checks that each was reached.

#include "tests/support/PrivateXDisplay.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace TestSupport {

// Runs xdotool on the child's display and waits for it to finish.
inline void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(30'000);
}

inline void runChildOnPrivateDisplay(const char* childVariable, const QString& gtestFilter, int timeoutMs,
                                     std::initializer_list<const char*> stages) {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "run under scripts/test-env";
    PrivateXDisplay display;
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display.name()));
    environment.insert(childVariable, "1");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + gtestFilter});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(timeoutMs));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output;
    for (const char* stage : stages)
        EXPECT_NE(output.find(std::string("\n") + stage), std::string::npos) << stage << "\n" << output;
}

} // namespace TestSupport
