// A quit while a microphone is open, by the meter or by a voiceover take: once its owner is gone and the teardown has
// waited for the process's work, no thread the owner made is left to close the sound server's stream or to finish
// the take's file while the process exits.

#include "CaptureEngine/Voiceover/VoiceoverMic.h"
#include "CaptureEngine/Voiceover/VoiceoverRecorder.h"
#include "Platform/foundation/Async.h"
#include "app/System/MicLevelMonitor.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using TestSupport::pumpUntil;

// How many threads of the process carry each name. A thread just joined may still be listed and gone by the time
// its name is read: it is no thread left.
std::map<std::string, int> threadNames() {
    std::map<std::string, int> names;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::string name;
        if (std::getline(std::ifstream(task.path() / "comm"), name)) ++names[name];
    }
    return names;
}

// The names of which there are more threads in `after` than in `before`, but for the pools' threads: a pool keeps
// its idle threads a while, for its next jobs.
std::map<std::string, int> threadsLeft(const std::map<std::string, int>& before,
                                       const std::map<std::string, int>& after) {
    std::map<std::string, int> left;
    for (const auto& [name, count] : after) {
        if (name == "Thread (pooled)" || name == "pallimor.blocki") continue;
        auto found = before.find(name);
        const int earlier = found == before.end() ? 0 : found->second;
        if (count > earlier) left[name] = count - earlier;
    }
    return left;
}

std::string describe(const std::map<std::string, int>& names) {
    std::string text;
    for (const auto& [name, count] : names) text += (text.empty() ? "" : ", ") + name + " ×" + std::to_string(count);
    return text;
}

// One owner of a microphone stream, started and running: dropping it is the quit.
struct Case {
    const char* name;
    std::function<std::shared_ptr<void>(const TestSupport::PulseTestSource&, const fs::path&)> start;
};

std::shared_ptr<void> meter(const TestSupport::PulseTestSource& source, const fs::path&) {
    auto monitor = std::make_shared<App::MicLevelMonitor>();
    monitor->setSelectedDeviceID(source.id());
    monitor->start();
    EXPECT_TRUE(pumpUntil([&] { return monitor->level() > 0; }, 30'000)) << "the meter heard nothing";
    return monitor;
}

std::shared_ptr<void> voiceover(const TestSupport::PulseTestSource& source, const fs::path& folder) {
    auto recorder = std::make_shared<CaptureEngine::VoiceoverRecorder>(
        std::make_shared<CaptureEngine::VoiceoverMic>(source.id(), false), 0, nullptr);
    recorder->startInput();
    recorder->beginTake(folder / "Take.m4a", folder / "Take.take.json", "{}");
    EXPECT_TRUE(pumpUntil([&] { return recorder->takeDuration() > 0.5; }, 30'000)) << "the take recorded nothing";
    return recorder;
}

} // namespace

TEST(QuitThreadsEnv, AQuitDuringAMeterOrAVoiceoverLeavesNoThreadOfOurs) {
    const Case cases[] = {{"a meter", meter}, {"a voiceover", voiceover}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TestSupport::TempDir folder;
        TestSupport::PulseTestSource source;
        // The pools' threads are made on first use and stay: each case starts with them there.
        Platform::waitForProcessWork();
        const auto before = threadNames();
        auto owner = each.start(source, folder.path());
        ASSERT_TRUE(owner);
        owner.reset();
        Platform::waitForProcessWork(); // as the application's teardown does
        EXPECT_EQ(describe(threadsLeft(before, threadNames())), "");
    }
}
