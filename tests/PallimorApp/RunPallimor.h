#pragma once

#include "tests/support/TestPaths.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

struct Finished {
    int status = -1;
    std::string standardOutput;
    std::string standardError;
};

// What one of the child's standard streams is when it starts: a pipe whose reader is gone before anything is written
// (`pallimor … | true`), the device that is always full, or no descriptor at all (`pallimor … >&-`).
enum class SpoiledStream { readerGone, full, closed };

inline const char* describe(SpoiledStream how) {
    switch (how) {
    case SpoiledStream::readerGone:
        return "a pipe whose reader is gone";
    case SpoiledStream::full:
        return "/dev/full";
    case SpoiledStream::closed:
        return "closed";
    }
    return "?";
}

// For QProcess::setChildProcessModifier: runs in the child after QProcess has set up its streams, and spoils one.
inline std::function<void()> spoiling(int descriptor, SpoiledStream how) {
    return [descriptor, how] {
        int replacement = -1;
        if (how == SpoiledStream::readerGone) {
            int ends[2];
            if (::pipe(ends) != 0) ::_exit(125);
            ::close(ends[0]);
            replacement = ends[1];
        } else if (how == SpoiledStream::full) {
            replacement = ::open("/dev/full", O_WRONLY);
            if (replacement < 0) ::_exit(125);
        }
        if (replacement < 0) {
            ::close(descriptor);
            return;
        }
        ::dup2(replacement, descriptor);
        ::close(replacement);
    };
}

// Runs the built executable with these arguments, as a user would; `childSetup`, when given, changes the child's
// streams before the program starts. A run that outlasts `timeoutMs` or is ended by a signal is reported with
// status -1.
inline Finished runPallimorWith(const std::function<void()>& childSetup, const QStringList& arguments,
                                const std::filesystem::path& workingFolder = {}, int timeoutMs = 60'000) {
    QProcess process;
    if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    if (childSetup) process.setChildProcessModifier(childSetup);
    process.start(TestSupport::pallimorExecutable(), arguments);
    Finished finished;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return finished;
    }
    finished.status = process.exitCode();
    finished.standardOutput = process.readAllStandardOutput().toStdString();
    finished.standardError = process.readAllStandardError().toStdString();
    return finished;
}

inline Finished runPallimor(const QStringList& arguments, const std::filesystem::path& workingFolder = {},
                            int timeoutMs = 60'000) {
    return runPallimorWith({}, arguments, workingFolder, timeoutMs);
}

} // namespace TestSupport
