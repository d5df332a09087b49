#include "CaptureEngine/Voiceover/VoiceoverError.h"
#include "CaptureEngine/Voiceover/VoiceoverMic.h"
#include "CaptureEngine/Voiceover/VoiceoverRecorder.h"
#include "Platform/files/FileWriting.h"
#include "tests/CaptureEngine/VoiceoverFakes.h"
#include "tests/support/BlockOn.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <latch>
#include <limits>
#include <thread>
#include <utility>

using namespace CaptureEngine;
using namespace VoiceoverFakes;
using Platform::MediaTime;
using TestSupport::eventually;
using Kind = VoiceoverStopReason::Kind;

namespace {

const std::string markerBytes = R"({"name":"Voiceover 1","start":2.5})";

class VoiceoverRecorderTest : public testing::Test {
protected:
    static constexpr int64_t floor = 1000;

    TestSupport::TempDir dir;
    std::shared_ptr<FakeInput> input = std::make_shared<FakeInput>();
    std::shared_ptr<WriterLog> log = std::make_shared<WriterLog>();
    std::mutex mutex;
    std::optional<int64_t> freeBytes = int64_t(1) << 40; // guarded by mutex
    int probes = 0;                                      // guarded by mutex
    std::vector<std::string> events;                     // guarded by mutex: "lost: …", "ended"
    std::vector<VoiceoverTakeResult> ended;              // guarded by mutex
    std::vector<float> levels;                           // guarded by mutex
    std::unique_ptr<VoiceoverRecorder> recorder;

    void SetUp() override {
        recorder = std::make_unique<VoiceoverRecorder>(
            input, floor,
            [this](const std::filesystem::path&) {
                std::lock_guard lock(mutex);
                ++probes;
                return freeBytes;
            },
            factory(log));
        recorder->setOnLevel([this](float level) {
            std::lock_guard lock(mutex);
            levels.push_back(level);
        });
        recorder->setOnInputLost([this](std::string reason) {
            std::lock_guard lock(mutex);
            events.push_back("lost: " + reason);
        });
        recorder->setOnTakeEnded([this](VoiceoverTakeResult result) {
            std::lock_guard lock(mutex);
            events.push_back("ended");
            ended.push_back(result);
        });
    }

    std::filesystem::path audioFile() const { return dir / "Clip.source-7.m4a"; }
    std::filesystem::path markerFile() const { return dir / "Clip.source-7.take.json"; }
    void begin() { recorder->beginTake(audioFile(), markerFile(), markerBytes); }
    void startAndBegin() {
        recorder->startInput();
        begin();
    }
    // Pushes `frames` frames in buffers of `perBuffer`, then waits until the recorder has taken them all in.
    void feed(int64_t frames, int64_t perBuffer = 480, float value = 0.5f) {
        for (int64_t done = 0; done < frames; done += perBuffer)
            input->push(tone(std::min(perBuffer, frames - done), value));
        recorder->isRecordingTake(); // waits for the queue, behind every ingest
    }
    std::optional<VoiceoverTakeResult> stop() { return TestSupport::blockOn(recorder->stopTake()); }
    void setFree(std::optional<int64_t> bytes) {
        std::lock_guard lock(mutex);
        freeBytes = bytes;
    }
    int probeCount() {
        std::lock_guard lock(mutex);
        return probes;
    }
    size_t endedCount() {
        std::lock_guard lock(mutex);
        return ended.size();
    }
};

void expectRefusal(const std::function<void()>& call, VoiceoverError::Kind kind) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const VoiceoverError& error) {
        EXPECT_EQ(error.kind(), kind) << error.what();
    }
}

} // namespace

TEST(VoiceoverError, Texts) {
    using K = VoiceoverError::Kind;
    std::vector<std::pair<VoiceoverError, std::string>> cases = {
        {VoiceoverError::couldNotStart("“Mic” didn't start."), "The voiceover couldn't start: “Mic” didn't start."},
        {VoiceoverError(K::microphoneDenied), "Pallimor can't use the microphone. Allow it in Sound settings → Input."},
        {VoiceoverError(K::noMicrophone), "No microphone is connected."},
        {VoiceoverError(K::notEnoughSpace),
         "There isn't enough free disk space to record. Free some space and try again."},
        {VoiceoverError(K::alreadyRecording), "A voiceover is already recording."},
        {VoiceoverError(K::inputNotRunning), "The microphone isn't running yet. Try again in a moment."},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(std::string(error.what()), text);
        EXPECT_EQ(error.errorDescription(), text);
    }
    EXPECT_EQ(VoiceoverError(K::noMicrophone), VoiceoverError(K::noMicrophone));
    EXPECT_FALSE(VoiceoverError::couldNotStart("a") == VoiceoverError::couldNotStart("b"));
}

TEST(VoiceoverMic, LossTexts) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {VoiceoverMic::disconnectedText("USB Mic"), "\u201CUSB Mic\u201D was disconnected."},
        {VoiceoverMic::devicesChangedText(),
         "The audio devices changed (a microphone or headphones were plugged in or out)."},
        {VoiceoverMic::stoppedText("Connection terminated"), "The microphone stopped (Connection terminated)."},
        {VoiceoverMic::stoppedText(""), "The microphone stopped (unknown error)."},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(VoiceoverTakeResult, HeardSoundOnlyStrictlyAboveTheSilenceFloor) {
    const float minusInfinity = -std::numeric_limits<float>::infinity();
    std::vector<std::pair<float, bool>> cases = {
        {minusInfinity, false}, {-60.0f, false}, {-50.0f, false}, {-49.99f, true}, {0.0f, true}};
    for (auto [peakDB, heard] : cases) {
        VoiceoverTakeResult result;
        result.peakDB = peakDB;
        EXPECT_EQ(result.heardSound(), heard) << peakDB;
    }
    EXPECT_EQ(VoiceoverFormat::format().sampleRate, 48000);
    EXPECT_EQ(VoiceoverFormat::format().channels, 1);
}

TEST_F(VoiceoverRecorderTest, BeginTakeRefusesInOrderAndCreatesNothingBeforeTheMarker) {
    expectRefusal([&] { begin(); }, VoiceoverError::Kind::inputNotRunning);
    recorder->startInput();
    recorder->startInput(); // already running: the input is not started twice
    EXPECT_EQ(input->starts, 1);

    setFree(floor - 1);
    expectRefusal([&] { begin(); }, VoiceoverError::Kind::notEnoughSpace);
    EXPECT_FALSE(std::filesystem::exists(markerFile()));
    EXPECT_TRUE(log->created.empty());

    setFree(std::nullopt); // an unknown free space never refuses
    begin();
    EXPECT_EQ(Platform::readFile(markerFile()), markerBytes) << "the marker is written as handed over";
    ASSERT_EQ(log->created.size(), 1u);
    EXPECT_TRUE(recorder->isRecordingTake());
    expectRefusal([&] { begin(); }, VoiceoverError::Kind::alreadyRecording);

    log->hold();
    auto stopping = recorder->stopTake(); // the take is now finishing
    EXPECT_FALSE(recorder->isRecordingTake());
    expectRefusal([&] { begin(); }, VoiceoverError::Kind::alreadyRecording);
    log->release();
    EXPECT_EQ(TestSupport::blockOn(std::move(stopping))->reason, VoiceoverStopReason::stopped());
}

TEST_F(VoiceoverRecorderTest, BeginTakeThatCannotWriteTheMarkerOrTheFileSaysWhy) {
    recorder->startInput();
    // A "folder" that is a file cannot be written into, whoever runs the test.
    auto locked = dir / "locked";
    Platform::writeAtomically(locked, "not a folder");
    try {
        recorder->beginTake(locked / "a.m4a", locked / "a.take.json", markerBytes);
        FAIL() << "began a take in a folder it cannot write";
    } catch (const VoiceoverError& error) {
        std::string text = error.what();
        std::string start = "The voiceover couldn't start: the project folder can't be written to (";
        EXPECT_EQ(text.substr(0, start.size()), start) << text;
        EXPECT_EQ(text.substr(text.size() - 2), ").");
    }
    EXPECT_TRUE(log->created.empty()) << "no audio file without its marker";
}

TEST_F(VoiceoverRecorderTest, AFileThatCannotBeCreatedTakesItsMarkerAlong) {
    recorder->startInput();
    log->createError = "disk on fire";
    try {
        begin();
        FAIL();
    } catch (const VoiceoverError& error) {
        EXPECT_STREQ(error.what(), "The voiceover couldn't start: the file couldn't be created (disk on fire).");
    }
    EXPECT_FALSE(std::filesystem::exists(markerFile()));
    EXPECT_FALSE(recorder->isRecordingTake());
}

TEST_F(VoiceoverRecorderTest, GainScalesChannelZeroBelowUnityAndIsClamped) {
    struct Case {
        float set;
        float stored;
        float level; // of a 0.5 tone
    };
    std::vector<Case> cases = {{0.9995f, 0.9995f, 0.5f}, {0.5f, 0.5f, 0.25f}, {2.0f, 1.0f, 0.5f},
                               {-1.0f, 0.0f, 0.0f},      {0.0f, 0.0f, 0.0f},  {std::nanf(""), 0.0f, 0.0f}};
    startAndBegin();
    for (const auto& c : cases) {
        recorder->setInputGain(c.set);
        EXPECT_EQ(recorder->inputGain(), c.stored) << c.set;
        feed(480);
        std::lock_guard lock(mutex);
        EXPECT_EQ(levels.back(), c.level) << "gain " << c.set;
        std::lock_guard logLock(log->mutex);
        EXPECT_EQ(log->appendedFirstSamples.back(), c.level) << "what reaches the file, gain " << c.set;
    }
}

TEST_F(VoiceoverRecorderTest, LevelsComeInBucketsOf480FramesAcrossBuffers) {
    struct Case {
        int64_t frames;
        int64_t perBuffer;
        size_t buckets;
    };
    std::vector<Case> cases = {{4800, 480, 10}, {4799, 480, 9}, {4800, 300, 10}, {479, 479, 0}, {960, 1000, 2}};
    recorder->startInput();
    for (const auto& c : cases) {
        begin();
        feed(c.frames, c.perBuffer);
        EXPECT_EQ(recorder->takeLevels(0).size(), c.buckets) << c.frames << " in " << c.perBuffer;
        stop();
        std::filesystem::remove(markerFile());
    }

    begin();
    feed(300, 300, 0.2f);
    feed(180, 180, 0.7f); // completes the first bucket, which spans two buffers
    feed(480, 480, 0.1f);
    EXPECT_EQ(recorder->takeLevels(0), (std::vector<float>{0.7f, 0.1f}));
    EXPECT_EQ(recorder->takeLevels(-3), (std::vector<float>{0.7f, 0.1f}));
    EXPECT_EQ(recorder->takeLevels(1), (std::vector<float>{0.1f}));
    EXPECT_TRUE(recorder->takeLevels(2).empty());
    stop();
    EXPECT_TRUE(recorder->takeLevels(0).empty()) << "no running take, no levels";
    EXPECT_EQ(recorder->takeDuration(), 0.0);
}

// The queue may be held a long time by a disk check on a volume that does not answer: the take's duration and levels
// so far are read without waiting for it, and the recorder lets go without waiting, the take still finished.
TEST_F(VoiceoverRecorderTest, ReadingTheTakeAndLettingTheRecorderGoWaitForNoBusyQueue) {
    std::latch diskAnswers(1);
    std::atomic<int> diskChecks = 0;
    recorder = std::make_unique<VoiceoverRecorder>(
        input, floor,
        [&](const std::filesystem::path&) {
            if (++diskChecks > 1) diskAnswers.wait(); // the take's start is answered, its first check is not
            return std::optional<int64_t>(int64_t(1) << 40);
        },
        factory(log));
    startAndBegin();
    for (int buffer = 0; buffer <= 100; ++buffer) input->push(tone(480)); // the hundredth brings the first check
    const bool checking = eventually([&] { return diskChecks == 2; });
    auto reading = std::async(std::launch::async,
                              [&] { return std::pair(recorder->takeDuration(), recorder->takeLevels(0).size()); });
    const bool readAtOnce = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    auto lettingGo = std::async(std::launch::async, [&] { recorder.reset(); });
    const bool goneAtOnce = lettingGo.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    diskAnswers.count_down();

    ASSERT_TRUE(checking);
    EXPECT_TRUE(readAtOnce) << "reading the take waited for the disk check";
    EXPECT_EQ(reading.get(), std::pair(1.0, size_t(100)));
    EXPECT_TRUE(goneAtOnce) << "letting the recorder go waited for the disk check";
    lettingGo.get();
    EXPECT_TRUE(eventually([&] { return input->stops == 1; }));
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(log->mutex);
        return log->finishes == 1;
    })) << "the take recorded so far is finished";
}

// Closing the input waits for the sound server on the queue: the thread that awaits the close goes on meanwhile.
TEST_F(VoiceoverRecorderTest, ClosingTheInputLeavesTheAwaitingThreadFree) {
    std::latch serverAnswers(1);
    input->stopHeld = &serverAnswers;
    startAndBegin();
    feed(480);
    std::promise<void> pumped;
    std::atomic<bool> answeredByTheWatch = false;
    std::thread watch([&] {
        // Bounds a thread that waits for the stop; never answers a free one before the test has seen it free.
        if (pumped.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            answeredByTheWatch = true;
        serverAnswers.count_down();
    });
    auto closing = recorder->stopInput();
    const bool stopAsked = TestSupport::pumpUntil([&] { return input->stops == 1; });
    const bool free = !answeredByTheWatch;
    pumped.set_value();
    watch.join();
    EXPECT_TRUE(stopAsked);
    EXPECT_TRUE(free) << "the awaiting thread waited for the input's stop";
    auto result = TestSupport::blockOn(std::move(closing));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reason, VoiceoverStopReason::stopped());
}

TEST_F(VoiceoverRecorderTest, TheTakeClockStampsFramesFromZeroAndAStalledWriterLosesNoSound) {
    startAndBegin();
    feed(960, 480);
    log->ready = false; // the writer has no room: the buffer waits, and the clock goes on
    feed(480);
    {
        std::lock_guard lock(log->mutex);
        EXPECT_EQ(log->appendedTimes.size(), 2u);
    }
    log->ready = true;
    feed(240, 240);
    input->push(Platform::AudioBuffer::ofFloat(std::vector<float>(441, 0.9f), 1, 44100, MediaTime::zero()));
    input->push(Platform::AudioBuffer::ofFloat(std::vector<float>(960, 0.9f), 2, 48000, MediaTime::zero()));
    EXPECT_DOUBLE_EQ(recorder->takeDuration(), 1680.0 / 48000) << "buffers in another format never reach the take";
    {
        std::lock_guard lock(log->mutex);
        EXPECT_EQ(log->appendedTimes, (std::vector<MediaTime>{MediaTime(0, 48000), MediaTime(480, 48000),
                                                              MediaTime(960, 48000), MediaTime(1440, 48000)}));
    }
    auto result = stop();
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->duration, 1680.0 / 48000);
    EXPECT_EQ(result->fileURL, audioFile());
    EXPECT_NEAR(result->peakDB, 20 * std::log10(0.5f), 1e-5);
    EXPECT_TRUE(result->heardSound());
}

// A writer that never has room again: the sound it was owed is handed over before the file is finished, up to the
// most the take holds; past that a buffer is lost but the take stays on real time.
TEST_F(VoiceoverRecorderTest, SoundWaitingForTheWriterIsWrittenWhenTheTakeStops) {
    constexpr int64_t perBuffer = 4800;
    const int64_t held = VoiceoverTakeFile::maxHeldFrames;
    startAndBegin();
    feed(480);
    log->ready = false;
    feed(held + perBuffer, perBuffer);
    auto result = stop();
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->duration, double(480 + held + perBuffer) / 48000);
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->finishes, 1);
    int64_t written = 0;
    for (int64_t frames : log->appendedFrames) written += frames;
    EXPECT_EQ(written, 480 + held) << "everything but the buffer past the limit";
    EXPECT_EQ(log->appendedTimes.back(), MediaTime(480 + held - perBuffer, 48000));
}

TEST_F(VoiceoverRecorderTest, DiskIsCheckedOncePerSecondOfTakeTimeAndAFullDiskEndsTheTake) {
    startAndBegin();
    int atBegin = probeCount();
    feed(43200); // 0.9 s
    EXPECT_EQ(probeCount(), atBegin) << "no check before a full second of take time";
    feed(4800); // 1.0 s
    EXPECT_EQ(probeCount(), atBegin + 1);
    feed(43200);
    EXPECT_EQ(probeCount(), atBegin + 1);
    setFree(std::nullopt);
    feed(4800); // 2.0 s: an unknown answer never ends a take
    EXPECT_EQ(probeCount(), atBegin + 2);
    EXPECT_TRUE(recorder->isRecordingTake());
    setFree(floor - 1);
    feed(48000);
    EXPECT_FALSE(recorder->isRecordingTake());
    ASSERT_TRUE(eventually([&] { return endedCount() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ended[0].reason, VoiceoverStopReason::diskFull());
    EXPECT_DOUBLE_EQ(ended[0].duration, 3.0);
}

TEST_F(VoiceoverRecorderTest, AWriterFailureEndsTheTakeWithItsText) {
    startAndBegin();
    feed(4800);
    log->errorText = "write a movie fragment failed: No space left on device";
    log->failNow = true;
    feed(480);
    EXPECT_FALSE(recorder->isRecordingTake());
    ASSERT_TRUE(eventually([&] { return endedCount() == 1; }));
    auto result = stop();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reason, VoiceoverStopReason::writerFailed(*log->errorText));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ended[0], *result) << "a later stop yields the same result";
}

TEST_F(VoiceoverRecorderTest, FinishingThatFailsTurnsOnlyAPlainStopIntoWriterFailed) {
    startAndBegin();
    feed(480);
    log->failFinish = true;
    auto plain = stop();
    EXPECT_EQ(plain->reason, VoiceoverStopReason::writerFailed("unknown error"));

    log->failNow = false;
    std::filesystem::remove(markerFile());
    begin();
    feed(480);
    input->lose("“USB Mic” was disconnected.");
    ASSERT_TRUE(eventually([&] { return endedCount() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(ended[0].reason, VoiceoverStopReason::inputLost("“USB Mic” was disconnected."));
}

TEST_F(VoiceoverRecorderTest, StopTakeYieldsTheOneResultToEveryCaller) {
    recorder->startInput();
    EXPECT_FALSE(stop().has_value()) << "no take yet";
    begin();
    feed(960, 480, 0.0f);
    log->hold();
    auto first = recorder->stopTake();
    auto second = recorder->stopTake();
    log->release();
    auto a = TestSupport::blockOn(std::move(first));
    auto b = TestSupport::blockOn(std::move(second));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(stop(), a) << "after the take, its result again";
    EXPECT_EQ(a->peakDB, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(a->heardSound());
    EXPECT_EQ(log->finishes, 1);
}

TEST_F(VoiceoverRecorderTest, LosingTheInputEndsTheTakeAfterTellingTheOwnerAndKeepsItRunning) {
    startAndBegin();
    feed(4800);
    input->lose("“Sine” was disconnected.");
    ASSERT_TRUE(eventually([&] { return endedCount() == 1; }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(events, (std::vector<std::string>{"lost: “Sine” was disconnected.", "ended"}));
        EXPECT_EQ(ended[0].reason, VoiceoverStopReason::inputLost("“Sine” was disconnected."));
        EXPECT_DOUBLE_EQ(ended[0].duration, 0.1);
    }
    EXPECT_EQ(input->stops, 0) << "the owner decides whether to stop the input";
    std::filesystem::remove(markerFile());
    begin(); // still running: no inputNotRunning
    input->lose("again");
    ASSERT_TRUE(eventually([&] { return endedCount() == 2; }));
}

TEST_F(VoiceoverRecorderTest, StopInputFinishesTheTakeStopsTheInputAndUnhooksIt) {
    startAndBegin();
    feed(480);
    auto result = TestSupport::blockOn(recorder->stopInput());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->reason, VoiceoverStopReason::stopped());
    EXPECT_EQ(input->stops, 1);
    size_t levelsBefore = levels.size();
    input->push(tone(480));      // no longer hooked up
    recorder->isRecordingTake(); // waits for the queue
    EXPECT_EQ(levels.size(), levelsBefore);
    expectRefusal([&] { begin(); }, VoiceoverError::Kind::inputNotRunning);
    EXPECT_EQ(TestSupport::blockOn(recorder->stopInput()), result) << "stopping again changes nothing";
    EXPECT_EQ(input->stops, 1);
}

TEST_F(VoiceoverRecorderTest, AnInputThatFailsToStartLeavesTheRecorderIdle) {
    input->failure = std::runtime_error("no such device");
    EXPECT_THROW(recorder->startInput(), std::runtime_error);
    expectRefusal([&] { begin(); }, VoiceoverError::Kind::inputNotRunning);
}

TEST_F(VoiceoverRecorderTest, DroppingTheRecorderMidTakeStillFinishesTheFile) {
    startAndBegin();
    feed(4800);
    recorder.reset();
    EXPECT_TRUE(eventually([&] { return input->stops == 1; }));
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(log->mutex);
        return log->finishes == 1;
    }));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(ended.empty()) << "nobody is told after the recorder is gone";
}
