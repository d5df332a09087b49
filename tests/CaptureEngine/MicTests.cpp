#include "CaptureEngine/AudioLevelMeter.h"
#include "CaptureEngine/MicCapture.h"
#include "CaptureEngine/MicDevices.h"
#include "Platform/Async.h"
#include "tests/support/PulseTestSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

namespace {

template <typename T>
std::vector<unsigned char> bytesOf(std::vector<T> samples) {
    std::vector<unsigned char> bytes(samples.size() * sizeof(T));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

struct PeakCase {
    const char* name;
    std::vector<unsigned char> bytes;
    std::optional<AudioLevelMeter::PcmLayout> layout;
    float expected;
    size_t length = size_t(-1); // the bytes' own length unless given
};

} // namespace

TEST(AudioLevelMeter, PeakAmplitudeByLayout) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioLevelMeter::PcmLayout float32{true, 32}, int16{false, 16}, int24{false, 24}, float64{true, 64};
    std::vector<PeakCase> cases = {
        {"float, negative peak wins", bytesOf<float>({0.25f, -0.75f, 0.5f}), float32, 0.75f},
        {"float, NaN never replaces the maximum", bytesOf<float>({0.25f, nan, 0.125f}), float32, 0.25f},
        {"float, NaN first", bytesOf<float>({nan, 0.5f}), float32, 0.5f},
        {"float, shorter than one sample", bytesOf<float>({0.9f}), float32, 0.0f, 3},
        {"float, a trailing partial sample is not read", bytesOf<float>({0.5f, 0.9f}), float32, 0.5f, 6},
        {"int16, full negative scale is exactly 1", bytesOf<int16_t>({100, -32768, 5}), int16, 1.0f},
        {"int16, half scale", bytesOf<int16_t>({16384, -8192}), int16, 0.5f},
        {"int16, one byte", bytesOf<int16_t>({32767}), int16, 0.0f, 1},
        {"24-bit integers are not measured", {0xff, 0xff, 0x7f, 0x00, 0x00, 0x80}, int24, 0.0f},
        {"64-bit floats are not measured", bytesOf<double>({0.5, -0.9}), float64, 0.0f},
        {"no layout", bytesOf<float>({0.5f}), std::nullopt, 0.0f},
        {"empty", {}, float32, 0.0f},
    };
    for (const auto& c : cases) {
        AudioLevelMeter::PcmBytes bytes{c.bytes.empty() ? nullptr : c.bytes.data(),
                                        c.length == size_t(-1) ? c.bytes.size() : c.length, c.layout};
        EXPECT_EQ(AudioLevelMeter::peakAmplitude(bytes), c.expected) << c.name;
    }
    float zero = 0.5f;
    EXPECT_EQ(AudioLevelMeter::peakAmplitude({&zero, 0, float32}), 0.0f) << "a length of 0 reads nothing";

    Platform::AudioBuffer stereo;
    stereo.channels = 2;
    stereo.samples = {0.1f, -0.2f, 0.3f, nan, -0.6f, 0.0f};
    EXPECT_EQ(AudioLevelMeter::peakAmplitude(stereo), 0.6f) << "every channel is scanned alike";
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
        {Kind::permissionDenied,
         "microphone access denied (System Settings \u2192 Privacy & Security \u2192 Microphone)"},
        {Kind::noMicrophone, "no microphone device available"},
        {Kind::cannotConfigure, "could not configure microphone capture session"},
    };
    for (const auto& [kind, text] : texts) EXPECT_STREQ(MicCapture::MicError(kind).what(), text.c_str());

    const auto& format = MicCapture::pinnedFormat();
    EXPECT_EQ(format.sampleType, Platform::PcmFormat::SampleType::float32);
    EXPECT_EQ(format.sampleRate, 48000);
    EXPECT_EQ(format.channels, 1);
    EXPECT_TRUE(Platform::blockOn(MicCapture::requestAccess()));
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
        EXPECT_EQ(buffers[i].sampleRate, 48000);
        EXPECT_EQ(buffers[i].channels, 1);
        if (i > 0) {
            EXPECT_GT(buffers[i].hostTimeNanoseconds, buffers[i - 1].hostTimeNanoseconds);
        }
    }
    EXPECT_EQ(meter.bufferCount(), int(buffers.size()));
    EXPECT_GT(meter.peak(), 0.1f) << "the tone is not silence";
}
