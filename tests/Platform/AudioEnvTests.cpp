// The audio layer against the test environment's sound server: a null output "pallimor_output" (whose monitor
// is the system audio) and a 440 Hz sine source "pallimor_mic" as the default input. Tests that unplug a device
// make a source of their own, so tests running at the same time keep theirs.

#include "Platform/audio/AudioCaptureStream.h"
#include "Platform/audio/AudioDeviceEvents.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/audio/AudioError.h"
#include "Platform/audio/VoiceProcessedCapture.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/SerialQueue.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace Platform;
using TestSupport::eventually;
using TestSupport::PulseTestSource;

namespace {

const PcmFormat monoFloat{PcmFormat::SampleType::float32, 48000, 1};

// Collects what a stream delivers, from its queue, for the test thread to look at.
struct Collector {
    std::mutex mutex;
    std::vector<AudioBuffer> buffers;
    std::vector<AudioCaptureStream::Ended> endings;
    std::vector<int64_t> arrivalTimes;

    AudioCaptureStream::BufferHandler bufferHandler() {
        return [this](AudioBuffer buffer) {
            std::lock_guard lock(mutex);
            arrivalTimes.push_back(HostClock::nowNanoseconds());
            buffers.push_back(std::move(buffer));
        };
    }
    AudioCaptureStream::EndHandler endHandler() {
        return [this](AudioCaptureStream::Ended ended) {
            std::lock_guard lock(mutex);
            endings.push_back(std::move(ended));
        };
    }
    int64_t frames() {
        std::lock_guard lock(mutex);
        int64_t total = 0;
        for (const auto& buffer : buffers) total += buffer.frameCount();
        return total;
    }
    size_t endingCount() {
        std::lock_guard lock(mutex);
        return endings.size();
    }
};

float largest(const std::vector<AudioBuffer>& buffers) {
    float peak = 0;
    for (const auto& buffer : buffers) {
        size_t count = size_t(buffer.frameCount() * buffer.channels());
        if (const float* floats = buffer.floatSamples()) {
            for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(floats[i]));
        } else if (const int16_t* integers = buffer.int16Samples()) {
            for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(float(integers[i]) / 32768.0f));
        }
    }
    return peak;
}

} // namespace

TEST(AudioDevicesEnv, ListsTheTestMicrophoneAndTheOutputMonitorAsSystemAudio) {
    auto snapshot = audioDeviceSnapshot();
    const auto* mic = snapshot.input("pallimor_mic");
    ASSERT_NE(mic, nullptr);
    EXPECT_FALSE(mic->isMonitor);
    EXPECT_EQ(snapshot.defaultInputId, "pallimor_mic");
    ASSERT_TRUE(snapshot.defaultOutputMonitor.has_value());
    EXPECT_EQ(snapshot.defaultOutputMonitor->id, "pallimor_output.monitor");
    EXPECT_TRUE(snapshot.defaultOutputMonitor->isMonitor);
    const auto* monitor = snapshot.input("pallimor_output.monitor");
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isMonitor);
}

TEST(AudioCaptureStreamEnv, DeliversTheToneInTheAskedFormatWithIncreasingCorrectedHostTimes) {
    auto queue = std::make_shared<SerialQueue>("test.capture");
    Collector collector;
    AudioCaptureStream stream("pallimor_mic", monoFloat, queue, collector.bufferHandler(), collector.endHandler());
    // Paused until started: nothing flows yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(collector.frames(), 0);
    stream.start();
    stream.start(); // a second start changes nothing
    ASSERT_TRUE(eventually([&] { return collector.frames() >= 24000; }));
    stream.stop();
    int64_t framesAtStop = collector.frames();

    std::lock_guard lock(collector.mutex);
    for (size_t i = 0; i < collector.buffers.size(); ++i) {
        const auto& buffer = collector.buffers[i];
        EXPECT_EQ(buffer.channels(), 1);
        EXPECT_EQ(buffer.sampleRate(), 48000);
        // The first sample was captured before the buffer reached us. (The test tone renders far ahead of real
        // time, in bursts, so how long before says nothing here.)
        EXPECT_LE(buffer.presentationTime(), Platform::MediaTime::fromNanoseconds(collector.arrivalTimes[i]));
        if (i > 0) {
            EXPECT_GT(buffer.presentationTime(), collector.buffers[i - 1].presentationTime());
        }
    }
    EXPECT_GT(largest(collector.buffers), 0.1f);
    EXPECT_TRUE(collector.endings.empty());
    collector.mutex.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    collector.mutex.lock();
    int64_t framesLater = 0;
    for (const auto& buffer : collector.buffers) framesLater += buffer.frameCount();
    EXPECT_EQ(framesLater, framesAtStop) << "a stopped stream delivers nothing more";
}

TEST(AudioCaptureStreamEnv, SixteenBitStereoAtAnotherRateIsDeliveredAsAsked) {
    auto queue = std::make_shared<SerialQueue>("test.capture");
    Collector collector;
    AudioCaptureStream stream("pallimor_mic", {PcmFormat::SampleType::int16, 44100, 2}, queue,
                              collector.bufferHandler(), collector.endHandler());
    stream.start();
    ASSERT_TRUE(eventually([&] { return collector.frames() >= 4410; }));
    stream.stop();
    std::lock_guard lock(collector.mutex);
    for (const auto& buffer : collector.buffers) {
        EXPECT_EQ(buffer.channels(), 2);
        EXPECT_EQ(buffer.sampleRate(), 44100);
        EXPECT_NE(buffer.int16Samples(), nullptr);
    }
    EXPECT_GT(largest(collector.buffers), 0.1f);
    EXPECT_LE(largest(collector.buffers), 1.0f);
}

TEST(AudioCaptureStreamEnv, OpeningAMissingSourceFailsAsUnavailableDevice) {
    auto queue = std::make_shared<SerialQueue>("test.capture");
    Collector collector;
    try {
        AudioCaptureStream stream("pallimor_no_such_source", monoFloat, queue, collector.bufferHandler(),
                                  collector.endHandler());
        FAIL() << "opened a source that does not exist";
    } catch (const AudioError& error) {
        EXPECT_EQ(error.kind(), AudioError::Kind::deviceUnavailable);
        EXPECT_NE(std::string(error.what()).find("could not open the recording stream: "), std::string::npos);
    }
}

TEST(AudioCaptureStreamEnv, UnpluggingTheSourceEndsTheStreamAsRemovedAndIsAnnounced) {
    PulseTestSource source;
    std::mutex mutex;
    std::vector<std::string> removed;
    AudioDeviceEvents::Handlers handlers;
    handlers.inputRemoved = [&](const std::string& id) {
        std::lock_guard lock(mutex);
        removed.push_back(id);
    };
    AudioDeviceEvents events(handlers);

    auto queue = std::make_shared<SerialQueue>("test.capture");
    Collector collector;
    AudioCaptureStream stream(source.id(), monoFloat, queue, collector.bufferHandler(), collector.endHandler());
    stream.start();
    ASSERT_TRUE(eventually([&] { return collector.frames() >= 4800; }));
    source.remove();
    ASSERT_TRUE(eventually([&] { return collector.endingCount() >= 1; }));
    // Tests running at the same time unplug their own devices too: look for ours.
    auto announced = [&] {
        std::lock_guard lock(mutex);
        return std::count(removed.begin(), removed.end(), source.id());
    };
    ASSERT_TRUE(eventually([&] { return announced() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard lock(collector.mutex);
        ASSERT_EQ(collector.endings.size(), 1u) << "a stream ends once";
        EXPECT_EQ(collector.endings[0].kind, AudioCaptureStream::Ended::Kind::deviceRemoved);
    }
    EXPECT_EQ(announced(), 1);
}

// A watch starts while microphones come and go, as other programs plug theirs in: each one announced while it reads
// the devices is asked about beside the read it waits for.
TEST(AudioDeviceEventsEnv, StartsWhileMicrophonesComeAndGo) {
    std::atomic<bool> done = false;
    std::thread plugging([&] {
        while (!done) PulseTestSource passing;
    });
    for (int start = 0; start < 150; ++start) AudioDeviceEvents events({});
    done = true;
    plugging.join();
}

TEST(AudioCaptureStreamEnv, TheSystemAudioMonitorCanBeRecorded) {
    auto monitor = audioDeviceSnapshot().defaultOutputMonitor;
    ASSERT_TRUE(monitor.has_value());
    auto queue = std::make_shared<SerialQueue>("test.systemaudio");
    Collector collector;
    AudioCaptureStream stream(monitor->id, {PcmFormat::SampleType::float32, 48000, 2}, queue, collector.bufferHandler(),
                              collector.endHandler());
    stream.start();
    // Nothing plays on the null output, so this is silence, but it flows.
    EXPECT_TRUE(eventually([&] { return collector.frames() >= 4800; }));
}

TEST(VoiceProcessedCaptureEnv, DeliversProcessedMonoFromTheMicrophoneWithTheOutputAsFarEnd) {
    auto queue = std::make_shared<SerialQueue>("test.voice");
    std::mutex mutex;
    std::vector<AudioBuffer> buffers;
    VoiceProcessedCapture capture(
        "pallimor_mic", queue,
        [&](AudioBuffer buffer) {
            std::lock_guard lock(mutex);
            buffers.push_back(std::move(buffer));
        },
        nullptr);
    EXPECT_TRUE(capture.hasFarEnd());
    capture.start();
    auto frames = [&] {
        std::lock_guard lock(mutex);
        int64_t total = 0;
        for (const auto& buffer : buffers) total += buffer.frameCount();
        return total;
    };
    ASSERT_TRUE(eventually([&] { return frames() >= 48000; }));
    capture.stop();
    std::lock_guard lock(mutex);
    for (size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(buffers[i].channels(), 1);
        EXPECT_EQ(buffers[i].frameCount() % 480, 0) << "processing works in whole 10 ms chunks";
        if (i > 0) {
            EXPECT_GT(buffers[i].presentationTime(), buffers[i - 1].presentationTime());
        }
    }
    EXPECT_GT(largest(buffers), 0.01f) << "a steady tone is damped as noise, but not to nothing";
}
