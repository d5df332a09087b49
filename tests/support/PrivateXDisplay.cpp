#include "tests/support/PrivateXDisplay.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace TestSupport {

PrivateXDisplay::PrivateXDisplay() {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Keep the write end off descriptor 3, where dup2 onto itself would leave it closed in the child.
    const int writeEnd = fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, 10);
    close(pipeEnds[1]);
    pipeEnds[1] = writeEnd;
    // The child gets the write end as descriptor 3 and writes its display number there.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* arguments[] = {
        "Xvfb",  "-displayfd", "3",          "-screen", "0",          "1920x1080x24",    "-nolisten",
        "tcp",   "-noreset",   "+extension", "RANDR",   "+extension", "XInputExtension", "+extension",
        "XTEST", nullptr};
    const int status = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (status != 0) {
        close(pipeEnds[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start Xvfb");
    }
    std::string number;
    pollfd readable{pipeEnds[0], POLLIN, 0};
    while (poll(&readable, 1, 10'000) > 0) {
        char c;
        if (read(pipeEnds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(pipeEnds[0]);
    if (number.empty()) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("Xvfb did not report its display");
    }
    name_ = ":" + number;
}

PrivateXDisplay::~PrivateXDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

int PrivateXDisplay::run(const std::string& program, const std::vector<std::string>& arguments) const {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(name_));
    process.setProcessEnvironment(environment);
    QStringList list;
    for (const auto& argument : arguments) list << QString::fromStdString(argument);
    process.start(QString::fromStdString(program), list);
    if (!process.waitForFinished(60'000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace TestSupport
