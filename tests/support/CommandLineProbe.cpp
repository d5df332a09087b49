#include "tests/support/CommandLineProbe.h"

#include <QStringList>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace TestSupport {

namespace {

using Clock = std::chrono::steady_clock;

// Reads what a pipe holds now without waiting.
void drain(int fd, std::string& into) {
    std::array<char, 4096> chunk{};
    for (;;) {
        ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got <= 0) return;
        into.append(chunk.data(), static_cast<size_t>(got));
    }
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Pipe {
    std::array<int, 2> fds{-1, -1};
    Pipe() {
        if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
    }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
};

pid_t spawn(const std::filesystem::path& program, std::vector<std::string> arguments,
            const std::optional<QProcessEnvironment>& environment, const std::filesystem::path& workingFolder,
            Pipe& out, Pipe& err) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp;
    if (environment) {
        for (const auto& entry : environment->toStringList()) envp.push_back(entry.toStdString());
    } else {
        for (char** entry = environ; *entry != nullptr; ++entry) envp.emplace_back(*entry);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    auto argPointers = pointersTo(argv);
    auto envPointers = pointersTo(envp);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("could not start " + program.string() + ": " + std::strerror(failed));
    ::close(out.fds[1]);
    ::close(err.fds[1]);
    out.fds[1] = err.fds[1] = -1;
    return pid;
}

} // namespace

namespace {

bool names(const std::string& argv0, const std::filesystem::path& program) {
    std::error_code error;
    return std::filesystem::equivalent(argv0, program, error) && !error;
}

} // namespace

CommandLineProbe::Image CommandLineProbe::Report::image(const std::filesystem::path& program) const {
    for (const auto& [name, seen] : images)
        if (names(name, program)) return seen;
    return {};
}

int64_t CommandLineProbe::Report::sightingsOutside(const std::filesystem::path& program) const {
    int64_t sightings = 0;
    for (const auto& [name, seen] : images)
        if (!names(name, program)) sightings += seen.sightings;
    return sightings;
}

std::string CommandLineProbe::Report::summary() const {
    std::ostringstream text;
    text << reads << " reads of the command line";
    for (const auto& [name, seen] : images) {
        text << "; " << name << ": the secret in " << seen.sightings << " of " << seen.reads << " reads";
        if (seen.sightings > 0)
            text << ", from " << seen.firstSightingUs << " to " << seen.lastSightingUs << " \u00B5s after the start";
    }
    return text.str();
}

CommandLineProbe::Report CommandLineProbe::run(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments, const std::string& secret,
                                               std::optional<QProcessEnvironment> environment,
                                               const std::filesystem::path& workingFolder,
                                               std::chrono::milliseconds limit) {
    Pipe out;
    Pipe err;
    const auto started = Clock::now();
    const pid_t pid = spawn(program, arguments, environment, workingFolder, out, err);
    const std::string cmdline = "/proc/" + std::to_string(pid) + "/cmdline";
    Report report;
    std::vector<char> buffer(1 << 20);
    int status = 0;
    bool killed = false;
    for (;;) {
        if (int fd = ::open(cmdline.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            ssize_t got = ::read(fd, buffer.data(), buffer.size());
            ::close(fd);
            if (got > 0) {
                std::string_view seen(buffer.data(), static_cast<size_t>(got));
                auto elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
                Image& image = report.images[std::string(seen.substr(0, seen.find('\0')))];
                ++image.reads;
                ++report.reads;
                if (seen.find(secret) != std::string_view::npos) {
                    if (image.sightings++ == 0) image.firstSightingUs = elapsedUs;
                    image.lastSightingUs = elapsedUs;
                }
            }
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (!killed && Clock::now() - started > limit) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        // Now and then, so the reads stay close together: a program's few lines fit in a pipe.
        if (report.reads % 1024 == 0) {
            drain(out.fds[0], report.standardOutput);
            drain(err.fds[0], report.standardError);
        }
    }
    drain(out.fds[0], report.standardOutput);
    drain(err.fds[0], report.standardError);
    if (!killed && WIFEXITED(status)) report.status = WEXITSTATUS(status);
    return report;
}

} // namespace TestSupport
