// The voiceover microphone and recorder against the test environment's sound server, writing real M4A files.

#include "CaptureEngine/Voiceover/VoiceoverError.h"
#include "CaptureEngine/Voiceover/VoiceoverMic.h"
#include "CaptureEngine/Voiceover/VoiceoverRecorder.h"
#include "Platform/audio/AudioDevices.h"
#include "tests/support/BlockOn.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/ProcessSignal.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace CaptureEngine;
using namespace std::chrono_literals;
using TestSupport::eventually;

namespace {

const std::string markerAtStart = R"({"name":"Voiceover 1","start":0})";

// Counts what a microphone delivers.
struct Tap {
    std::mutex mutex;
    int64_t frames = 0;
    bool allInFormat = true;

    void attach(VoiceoverMic& mic) {
        mic.setOnBuffer([this](Platform::AudioBuffer buffer) {
            std::lock_guard lock(mutex);
            frames += buffer.frameCount();
            allInFormat = allInFormat && VoiceoverFormat::matches(buffer);
        });
    }
    int64_t count() {
        std::lock_guard lock(mutex);
        return frames;
    }
};

std::string nameOf(const std::string& id) {
    auto snapshot = Platform::audioDeviceSnapshot();
    const auto* device = snapshot.input(id);
    return device ? device->name : "";
}

// An M4A file that an independent reader opens as AAC, mono, 48 kHz; its length in seconds.
double expectPlayableVoiceFile(const std::filesystem::path& file) {
    auto result = TestSupport::probe(file);
    EXPECT_TRUE(result.opened) << result.errors;
    EXPECT_EQ(result.streams.size(), 1u);
    if (result.streams.empty()) return 0;
    const auto& stream = result.streams[0];
    EXPECT_EQ(stream.value("codec_name", ""), "aac");
    EXPECT_EQ(stream.value("channels", 0), 1);
    EXPECT_EQ(stream.value("sample_rate", ""), "48000");
    auto tags = result.format.value("tags", nlohmann::json::object());
    EXPECT_EQ(tags.value("major_brand", ""), "M4A ") << "an MPEG-4 audio file";
    return result.packetSpanSeconds(0);
}

} // namespace

TEST(VoiceoverMicEnv, EchoReductionRunsOnlyForTheDefaultInput) {
    TestSupport::PulseTestSource other;
    struct Case {
        const char* name;
        std::optional<std::string> device;
        bool echoReduction;
        bool active;
    };
    std::vector<Case> cases = {
        {"the default input, echo reduction on", std::string("pallimor_mic"), true, true},
        {"another microphone, echo reduction on", other.id(), true, false},
        {"the default input, echo reduction off", std::string("pallimor_mic"), false, false},
        {"no preference falls back to the default", std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        VoiceoverMic mic(c.device, c.echoReduction);
        Tap tap;
        tap.attach(mic);
        mic.start();
        mic.start(); // running: changes nothing
        EXPECT_EQ(mic.echoReductionActive(), c.active) << c.name;
        EXPECT_EQ(mic.echoReduction(), c.echoReduction);
        EXPECT_TRUE(eventually([&] { return tap.count() >= 4800; })) << c.name;
        mic.stop();
        int64_t atStop = tap.count();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(tap.count(), atStop) << c.name << ": nothing after stop";
        EXPECT_TRUE(tap.allInFormat) << c.name;
    }
}

TEST(VoiceoverMicEnv, AStaleDeviceFallsBackToTheDefaultAndAVanishedOneCannotStart) {
    VoiceoverMic stale(std::string("pallimor_unplugged_long_ago"), false);
    EXPECT_EQ(stale.deviceID(), "pallimor_mic");
    EXPECT_EQ(stale.deviceName(), nameOf("pallimor_mic"));

    TestSupport::PulseTestSource source;
    VoiceoverMic mic(source.id(), false);
    ASSERT_EQ(mic.deviceID(), source.id());
    source.remove();
    try {
        mic.start();
        FAIL() << "started a microphone that is gone";
    } catch (const VoiceoverError& error) {
        EXPECT_EQ(error.kind(), VoiceoverError::Kind::couldNotStart);
        std::string start = "\u201C" + *mic.deviceName() + "\u201D couldn't be opened (";
        EXPECT_EQ(error.detail().substr(0, start.size()), start) << error.what();
    }
}

TEST(VoiceoverTakeEnv, ATakeOfThreeSecondsIsAPlayableM4A) {
    TestSupport::TempDir dir;
    TestSupport::PulseTestSource source;
    auto mic = std::make_shared<VoiceoverMic>(source.id(), false);
    VoiceoverRecorder recorder(mic, 2'000'000, VoiceoverRecorder::volumeFreeBytes);
    std::atomic<int> levels = 0;
    recorder.setOnLevel([&](float) { ++levels; });
    recorder.startInput();
    ASSERT_TRUE(eventually([&] { return levels > 0; }));
    recorder.beginTake(dir / "Take.source-1.m4a", dir / "Take.source-1.take.json", markerAtStart);
    std::this_thread::sleep_for(3s);
    EXPECT_GT(recorder.takeLevels(0).size(), 250u);
    auto result = TestSupport::blockOn(recorder.stopInput());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reason, VoiceoverStopReason::stopped());
    EXPECT_NEAR(result->duration, 3.0, 0.5);
    EXPECT_TRUE(result->heardSound());
    double seconds = expectPlayableVoiceFile(result->fileURL);
    EXPECT_NEAR(seconds, result->duration, 0.1);
    // Written a second at a time, so a take cut off keeps what came before.
    EXPECT_NEAR(double(TestSupport::boxesOfType(result->fileURL, "moof").size()), result->duration, 1.0);
    EXPECT_TRUE(std::filesystem::exists(dir / "Take.source-1.take.json")) << "the marker stays beside the take";
}

TEST(VoiceoverTakeEnv, AMicrophoneUnpluggedMidTakeEndsItAndKeepsWhatWasRecorded) {
    TestSupport::TempDir dir;
    TestSupport::PulseTestSource source;
    auto mic = std::make_shared<VoiceoverMic>(source.id(), false);
    VoiceoverRecorder recorder(mic, 2'000'000, VoiceoverRecorder::volumeFreeBytes);
    std::mutex mutex;
    std::vector<std::string> events;
    std::optional<VoiceoverTakeResult> ended;
    recorder.setOnInputLost([&](std::string reason) {
        std::lock_guard lock(mutex);
        events.push_back("lost: " + reason);
    });
    recorder.setOnTakeEnded([&](VoiceoverTakeResult result) {
        std::lock_guard lock(mutex);
        events.push_back("ended");
        ended = result;
    });
    recorder.startInput();
    recorder.beginTake(dir / "Take.source-2.m4a", dir / "Take.source-2.take.json", markerAtStart);
    ASSERT_TRUE(eventually([&] { return recorder.takeDuration() > 1.5; }));
    source.remove();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return ended.has_value();
    }));
    std::string text = "\u201C" + *mic->deviceName() + "\u201D was disconnected.";
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(events, (std::vector<std::string>{"lost: " + text, "ended"}));
        EXPECT_EQ(ended->reason, VoiceoverStopReason::inputLost(text));
        EXPECT_GT(ended->duration, 1.0);
    }
    EXPECT_GT(expectPlayableVoiceFile(ended->fileURL), 1.0);
    EXPECT_EQ(TestSupport::blockOn(recorder.stopInput()), ended) << "the ended take's result, again";
}

// The child of the kill test: records one take until it is killed.
TEST(VoiceoverTakeEnv, RecordsUntilKilled) {
    const char* target = std::getenv("PALLIMOR_VOICEOVER_KILL_TARGET");
    if (!target) GTEST_SKIP() << "runs only as the child of ATakeCutOffByAKillStillOpens";
    std::filesystem::path file(target);
    TestSupport::PulseTestSource source; // left behind by the kill; it goes with the test environment
    auto mic = std::make_shared<VoiceoverMic>(source.id(), false);
    VoiceoverRecorder recorder(mic, 2'000'000, VoiceoverRecorder::volumeFreeBytes);
    recorder.startInput();
    recorder.beginTake(file, file.parent_path() / "Cut.take.json", markerAtStart);
    std::this_thread::sleep_for(60s);
    FAIL() << "was not killed";
}

TEST(VoiceoverTakeEnv, ATakeCutOffByAKillStillOpens) {
    TestSupport::TempDir dir;
    auto file = dir / "Cut.source-3.m4a";
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PALLIMOR_VOICEOVER_KILL_TARGET", QString::fromStdString(file.string()));
    child.setProcessEnvironment(environment);
    child.start("/proc/self/exe", {"--gtest_filter=VoiceoverTakeEnv.RecordsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(file); }, 10s));
    std::this_thread::sleep_for(2s);
    // The microphone's first sound may come late; kill only once a fragment of it is in the file.
    EXPECT_TRUE(eventually([&] { return !TestSupport::boxesOfType(file, "moof").empty(); }, 10s));
    TestSupport::signalProcess(child, SIGKILL);
    child.waitForFinished();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_GT(expectPlayableVoiceFile(file), 0.9);
}
