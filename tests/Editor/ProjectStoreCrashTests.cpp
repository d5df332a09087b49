#include "Editor/ProjectStore.h"
#include "Platform/FileWriting.h"
#include "Platform/Json.h"
#include "Platform/TextFormat.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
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

ProjectEditorState stateWithCuts(int marker) {
    ProjectEditorState state;
    std::vector<double> cuts;
    for (int i = 0; i < 3000; ++i) cuts.push_back(i + marker / 4.0);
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
