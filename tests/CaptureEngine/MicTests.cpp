#include "CaptureEngine/Audio/AudioLevelMeter.h"
#include "CaptureEngine/Audio/MicCapture.h"
#include "CaptureEngine/Audio/MicDevices.h"
#include "tests/support/BlockOn.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

using CaptureEngine::AudioLevelMeter;
using CaptureEngine::MicCapture;
using Platform::AudioDeviceSnapshot;
using Platform::AudioInputDevice;
namespace MicDevices = CaptureEngine::MicDevices;

TEST(AudioLevelMeter, PeakAmplitudeOfFloatAndSixteenBitBuffers) {
    using Platform::AudioBuffer;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto t = Platform::MediaTime::zero();
    struct Case {
        const char* name;
        AudioBuffer buffer;
        float expected;
    };
    std::vector<Case> cases = {
        {"float, negative peak wins", AudioBuffer::ofFloat({0.25f, -0.75f, 0.5f}, 1, 48000, t), 0.75f},
        {"float, NaN never replaces the maximum", AudioBuffer::ofFloat({0.25f, nan, 0.125f}, 1, 48000, t), 0.25f},
        {"float, NaN first", AudioBuffer::ofFloat({nan, 0.5f}, 1, 48000, t), 0.5f},
        {"float, every channel alike", AudioBuffer::ofFloat({0.1f, -0.2f, 0.3f, nan, -0.6f, 0.0f}, 2, 48000, t), 0.6f},
        {"int16, full negative scale is exactly 1", AudioBuffer::ofInt16({100, -32768, 5}, 1, 48000, t), 1.0f},
        {"int16, half scale", AudioBuffer::ofInt16({16384, -8192}, 1, 48000, t), 0.5f},
        {"int16, full positive scale", AudioBuffer::ofInt16({32767}, 1, 48000, t), 32767.0f / 32768.0f},
        {"empty float", AudioBuffer::ofFloat({}, 1, 48000, t), 0.0f},
        {"no buffer at all", AudioBuffer(), 0.0f},
        {"a trailing partial frame is not read", AudioBuffer::ofFloat({0.1f, 0.2f, 0.9f}, 2, 48000, t), 0.2f},
    };
    for (const auto& c : cases) EXPECT_EQ(AudioLevelMeter::peakAmplitude(c.buffer), c.expected) << c.name;
}

TEST(AudioLevelMeter, RecordsCountAndLargestPeakAcrossThreads) {
    AudioLevelMeter meter;
    EXPECT_EQ(meter.bufferCount(), 0);
    EXPECT_EQ(meter.peak(), 0.0f);
    meter.record(std::numeric_limits<float>::quiet_NaN());
    meter.record(0.0f);
    EXPECT_EQ(meter.bufferCount(), 2);
    EXPECT_EQ(meter.peak(), 0.0f);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&meter, t] {
            for (int i = 0; i < 10000; ++i) meter.record(float(i % 100) / 1000.0f + float(t) / 10.0f);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(meter.bufferCount(), 40002);
    EXPECT_FLOAT_EQ(meter.peak(), 0.099f + 0.3f);
    meter.record(0.1f);
    EXPECT_FLOAT_EQ(meter.peak(), 0.399f) << "a smaller peak never lowers it";
}

TEST(MicDevices, OnlyNonMonitorInputsAreMicrophonesInServerOrder) {
    AudioDeviceSnapshot snapshot;
    snapshot.inputs = {
        {"out.monitor", "Monitor of Speakers", true}, {"usb", "USB Mic", false}, {"builtin", "Built-in", false}};
    auto microphones = MicDevices::microphones(snapshot);
    ASSERT_EQ(microphones.size(), 2u);
    EXPECT_EQ(microphones[0].id, "usb");
    EXPECT_EQ(microphones[1].id, "builtin");
}

TEST(MicDevices, ResolveFallsBackToTheDefaultMicrophone) {
    AudioDeviceSnapshot withDefault;
    withDefault.inputs = {{"out.monitor", "Monitor", true}, {"usb", "USB Mic", false}, {"builtin", "Built-in", false}};
    withDefault.defaultInputId = "builtin";
    AudioDeviceSnapshot monitorDefault = withDefault;
    monitorDefault.defaultInputId = "out.monitor";
    AudioDeviceSnapshot noDefault = withDefault;
    noDefault.defaultInputId.reset();

    struct Case {
        const char* name;
        const AudioDeviceSnapshot* snapshot;
        std::optional<std::string> preferred;
        std::optional<std::string> expected;
    };
    AudioDeviceSnapshot empty;
    std::vector<Case> cases = {
        {"preferred microphone", &withDefault, "usb", "usb"},
        {"no preference", &withDefault, std::nullopt, "builtin"},
        {"stale id", &withDefault, "unplugged", "builtin"},
        {"preferred is a monitor", &withDefault, "out.monitor", "builtin"},
        {"the default is a monitor", &monitorDefault, "gone", std::nullopt},
        {"no default, preferred present", &noDefault, "usb", "usb"},
        {"no default, stale id", &noDefault, "gone", std::nullopt},
        {"no inputs at all", &empty, "usb", std::nullopt},
    };
    for (const auto& c : cases) {
        auto resolved = MicDevices::resolve(*c.snapshot, c.preferred);
        EXPECT_EQ(resolved ? std::optional(resolved->id) : std::nullopt, c.expected) << c.name;
    }
}

TEST(MicCapture, ErrorTextsAndPinnedFormat) {
    using Kind = MicCapture::MicError::Kind;
    std::vector<std::pair<Kind, std::string>> texts = {
        {Kind::permissionDenied, "microphone access denied (Sound settings \u2192 Input)"},
        {Kind::noMicrophone, "no microphone device available"},
        {Kind::cannotConfigure, "could not configure microphone capture session"},
    };
    for (const auto& [kind, text] : texts) EXPECT_STREQ(MicCapture::MicError(kind).what(), text.c_str());

    const auto& format = MicCapture::pinnedFormat();
    EXPECT_EQ(format.sampleType, Platform::PcmFormat::SampleType::float32);
    EXPECT_EQ(format.sampleRate, 48000);
    EXPECT_EQ(format.channels, 1);
    EXPECT_TRUE(TestSupport::blockOn(MicCapture::requestAccess()));
}

TEST(MicDevicesEnv, ListsTheTestMicrophoneAndNeverTheOutputMonitor) {
    auto microphones = MicDevices::available();
    bool hasMic = false;
    for (const auto& device : microphones) {
        hasMic = hasMic || device.id == "pallimor_mic";
        EXPECT_NE(device.id, "pallimor_output.monitor");
        EXPECT_TRUE(MicDevices::isMicrophone(device));
    }
    EXPECT_TRUE(hasMic);
    EXPECT_EQ(MicDevices::resolve(std::string("no_such_microphone"))->id, "pallimor_mic");
    EXPECT_EQ(MicDevices::resolve(std::string("pallimor_output.monitor"))->id, "pallimor_mic");

    TestSupport::PulseTestSource other;
    ASSERT_TRUE(TestSupport::eventually([&] { return MicDevices::resolve(other.id()).value().id == other.id(); }))
        << "a device plugged in shows up on the next call";
}

TEST(MicCaptureEnv, DeliversTheToneOnItsOwnQueueWithIncreasingHostTimesUntilStopped) {
    std::mutex mutex;
    std::vector<Platform::AudioBuffer> buffers;
    std::vector<std::string> threadNames;
    AudioLevelMeter meter;
    MicCapture capture(std::string("no_such_microphone"), [&](Platform::AudioBuffer buffer) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        meter.record(AudioLevelMeter::peakAmplitude(buffer));
        std::lock_guard lock(mutex);
        threadNames.emplace_back(name);
        buffers.push_back(std::move(buffer));
    });
    EXPECT_EQ(capture.device().id, "pallimor_mic");
    auto count = [&] {
        std::lock_guard lock(mutex);
        return buffers.size();
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(count(), 0u) << "nothing flows before the take starts it";
    capture.startRunning();
    ASSERT_TRUE(TestSupport::eventually([&] { return count() >= 5; }));
    capture.stopRunning();
    size_t atStop = count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(count(), atStop);

    std::lock_guard lock(mutex);
    for (size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(threadNames[i], "pallimor.captur");
        EXPECT_EQ(buffers[i].sampleRate(), 48000);
        EXPECT_EQ(buffers[i].channels(), 1);
        if (i > 0) {
            EXPECT_GT(buffers[i].presentationTime(), buffers[i - 1].presentationTime());
        }
    }
    EXPECT_EQ(meter.bufferCount(), int(buffers.size()));
    EXPECT_GT(meter.peak(), 0.1f) << "the tone is not silence";
}
