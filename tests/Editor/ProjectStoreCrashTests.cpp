#include "Editor/Project/ProjectStore.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Json.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <set>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Editor;
using Platform::json;
namespace fs = std::filesystem;

namespace {

// A folder in memory where there is one: without the disk's sync time a save is mostly the writing of its files,
// so most kills land inside a write rather than while waiting for the disk.
class MemoryFolder {
public:
    MemoryFolder() {
        std::string pattern = "/dev/shm/pallimor-test-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        else
            path_ = fallback_.path();
    }
    ~MemoryFolder() {
        std::error_code ignored;
        if (path_ != fallback_.path()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    TestSupport::TempDir fallback_;
    fs::path path_;
};

ProjectEditorState stateWithCuts(int marker, int count = 3000) {
    ProjectEditorState state;
    std::vector<double> cuts;
    for (int i = 0; i < count; ++i) cuts.push_back(i + marker / 4.0);
    state.timelineEdits.clipSplitTimes = cuts;
    return state;
}

// Tells when the child has done a number of things to the folder's files (opened, created, written, closed after
// writing or renamed one), so that kills land at every step of a save, the middle of its writes included.
class FileEvents {
public:
    explicit FileEvents(const fs::path& folder) : watch_(::inotify_init1(IN_CLOEXEC)) {
        if (watch_)
            ::inotify_add_watch(watch_.get(), folder.c_str(),
                                IN_OPEN | IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
    }

    bool waitFor(int count) {
        alignas(inotify_event) char buffer[16 * 1024];
        while (count > 0) {
            ssize_t got = ::read(watch_.get(), buffer, sizeof buffer);
            if (got <= 0) return false;
            for (ssize_t offset = 0; offset < got && count > 0; --count)
                offset += ssize_t(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + offset)->len);
        }
        return true;
    }

private:
    Platform::UniqueFd watch_;
};

// Runs in a forked child: saves the two states in turn until killed. Only the store runs here; nothing returns
// to the test framework.
[[noreturn]] void saveForever(const ProjectStore& store, const std::string& id, const ProjectEditorState& a,
                              const ProjectEditorState& b) {
    for (unsigned long round = 0;; ++round) {
        try {
            store.writeEditorState(round % 2 ? b : a, id);
        } catch (...) {
            _exit(2);
        }
    }
}

// Runs in a forked child: creates projects and saves each one's editor state until killed, writing each id to
// `reported` once its create has returned.
[[noreturn]] void createForever(const ProjectStore& store, int reported, const ProjectEditorState& state) {
    for (;;) {
        std::string id = Platform::newUuidString();
        try {
            store.create({"/videos/R.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, id, "Killed",
                         "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
            std::string line = id + "\n";
            if (::write(reported, line.data(), line.size()) != ssize_t(line.size())) _exit(3);
            store.writeEditorState(state, id);
        } catch (...) {
            _exit(2);
        }
    }
}

std::vector<std::string> linesFrom(int fd) {
    std::string all;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, size_t(got));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(all.substr(start, end - start));
    return lines;
}

std::optional<ProjectDocument> readDocument(const fs::path& path, std::string& failure) {
    try {
        json value = Platform::parseJson(Platform::readFile(path));
        return ProjectDocument::fromJson(Platform::JsonReader(value));
    } catch (const std::exception& error) {
        failure = error.what();
        return std::nullopt;
    }
}

} // namespace

TEST(ProjectStoreCrash, ADocumentKilledMidSaveIsAlwaysTheOldOrTheNewState) {
    MemoryFolder memory;
    ProjectStore store(memory.path() / "projects");
    std::string id = Platform::newUuidString();
    store.create({"/videos/R.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, id, "Crashing",
                 "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", std::nullopt);
    const ProjectEditorState a = stateWithCuts(1), b = stateWithCuts(2);

    store.writeEditorState(a, id);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> eventsBeforeKill(1, 30);

    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        int events = eventsBeforeKill(random);
        FileEvents fileEvents(store.directory());
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever(store, id, a, b);
        bool watched = fileEvents.waitFor(events);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(watched);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself with " << WEXITSTATUS(status);

        std::string failure;
        auto document = readDocument(store.directory() / (id + ".json"), failure);
        ASSERT_TRUE(document.has_value()) << "the document does not read after a kill: " << failure;
        ASSERT_TRUE(document->editorState.has_value());
        EXPECT_TRUE(*document->editorState == a || *document->editorState == b);
        json index = Platform::parseJson(Platform::readFile(store.directory() / "index.json"));
        ASSERT_EQ(index.size(), 1u);
        EXPECT_EQ(index[0]["id"], id);
    }
}

// A create or save killed at any step, the write of a file included, leaves nothing behind once the store is
// opened again, and every project whose create returned, or whose document was written, is listed.
TEST(ProjectStoreCrash, KillsDuringCreatesAndSavesLoseNoProjectAndLeaveNoTemporaryFile) {
    MemoryFolder memory;
    const fs::path folder = memory.path() / "projects";
    ProjectStore(folder).create({"/videos/R.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                                Platform::newUuidString(), "First", "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z",
                                std::nullopt);
    const ProjectEditorState state = stateWithCuts(1, 300);
    std::set<std::string> created;
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> eventsBeforeKill(1, 60);

    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        int reported[2];
        ASSERT_EQ(::pipe(reported), 0);
        FileEvents fileEvents(folder);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reported[0]);
            createForever(ProjectStore(folder), reported[1], state);
        }
        ::close(reported[1]);
        bool watched = fileEvents.waitFor(eventsBeforeKill(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(watched);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        for (auto& id : linesFrom(reported[0])) created.insert(std::move(id));
        ::close(reported[0]);

        ProjectStore reopened(folder);
        std::set<std::string> listed;
        for (const auto& item : reopened.projects()) listed.insert(item.id);
        for (const auto& id : created) ASSERT_EQ(listed.count(id), 1u) << id << " is no longer listed";
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            ASSERT_EQ(name.find(".tmp"), std::string::npos) << name << " was left behind";
            std::string stem = entry.path().stem().string();
            if (name != "index.json" && reopened.share(stem)) {
                EXPECT_EQ(listed.count(stem), 1u) << name;
            }
        }
    }
    EXPECT_GT(created.size(), 10u);
}
