#pragma once

// `kill` with a process id of 0 signals the caller's whole process group, and a QProcess that has ended or never
// started reports 0: a test that signals an application which already went would end the test run, and whatever
// started it, instead. Signals go through here.

#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

namespace TestSupport {

inline bool signalProcess(const QProcess& process, int signal) {
    const qint64 pid = process.processId();
    if (pid <= 0) {
        ADD_FAILURE() << "no process to send signal " << signal << " to: it ended or never started";
        return false;
    }
    return ::kill(pid_t(pid), signal) == 0;
}

} // namespace TestSupport
