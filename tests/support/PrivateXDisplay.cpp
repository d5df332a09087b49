#include "tests/support/PrivateXDisplay.h"

#include <cstdlib>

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

namespace {

// Stops an X server: politely first, then for sure (a termination signal that arrives while the server is still
// setting up can go unnoticed).
void stopServer(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 40; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(50'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Starts Xvfb and returns its display number, or "" when it did not report one.
std::string startServer(pid_t& pid) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Keep the write end off descriptor 3, where dup2 onto itself would leave it closed in the child.
    const int writeEnd = fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, 10);
    close(pipeEnds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3); // the child writes its display number there
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* arguments[] = {
        "Xvfb",  "-displayfd", "3",          "-screen",    "0",          "1920x1080x24",    "-nolisten",
        "tcp",   "-noreset",   "+extension", "RANDR",      "+extension", "XInputExtension", "+extension",
        "XTEST", "+extension", "Composite",  "+extension", "DAMAGE",     "+extension",      "MIT-SHM",
        nullptr};
    const int status = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(writeEnd);
    if (status != 0) {
        close(pipeEnds[0]);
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
    if (number.empty()) stopServer(pid);
    return number;
}

} // namespace

PrivateXDisplay::PrivateXDisplay() {
    if (const char* display = std::getenv("DISPLAY")) displayBefore_ = display;
    // Servers starting and stopping beside each other can make one give up; a few attempts get past that.
    for (int attempt = 0; attempt < 3 && name_.empty(); ++attempt) {
        pid_t pid = -1;
        std::string number = startServer(pid);
        if (!number.empty()) {
            pid_ = pid;
            name_ = ":" + number;
        }
    }
    if (name_.empty()) throw std::runtime_error("Xvfb did not report its display");
}

PrivateXDisplay::~PrivateXDisplay() {
    if (pid_ > 0) stopServer(pid_);
    // Tests point DISPLAY at this server: the next test in the same process gets the display it started with.
    if (displayBefore_)
        setenv("DISPLAY", displayBefore_->c_str(), 1);
    else
        unsetenv("DISPLAY");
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
