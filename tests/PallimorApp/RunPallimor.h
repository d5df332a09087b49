#pragma once

#include "tests/support/TestPaths.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

namespace TestSupport {

struct Finished {
    int status = -1;
    std::string standardOutput;
    std::string standardError;
};

// Runs the built executable with these arguments, as a user would.
// A run that outlasts `timeoutMs` is killed and reported with status -1.
inline Finished runPallimor(const QStringList& arguments, const std::filesystem::path& workingFolder = {},
                            int timeoutMs = 60'000) {
    QProcess process;
    if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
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

} // namespace TestSupport
