#include "Platform/audio/VoiceProcessedCapture.h"

#include "Platform/audio/AudioCaptureStream.h"
#include "Platform/audio/AudioDeviceEvents.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/audio/AudioError.h"
#include "Platform/audio/VoiceProcessor.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/PlatformLog.h"

#include <atomic>

namespace Platform {

namespace {
constexpr size_t chunk = size_t(VoiceProcessor::chunkFrames);
constexpr int64_t nanosecondsPerFrame(int64_t frames) { return frames * 1'000'000'000 / VoiceProcessor::sampleRate; }
} // namespace

// The processor, the pending samples and the far end's delay are touched only on the queue.
struct VoiceProcessedCapture::Impl : std::enable_shared_from_this<Impl> {
    std::shared_ptr<SerialQueue> queue;
    BufferHandler onBuffer;
    LostHandler onLost;
    std::atomic<bool> active{true};
    VoiceProcessor processor;
    std::vector<float> nearPending;
    int64_t nearPendingHostTime = 0;
    std::vector<float> farPending;
    int64_t farDelayNanoseconds = 0; // how long after it was played the far end reached the processor
    std::unique_ptr<AudioDeviceEvents> events;
    std::unique_ptr<AudioCaptureStream> nearStream;
    std::unique_ptr<AudioCaptureStream> farStream;

    void open(const std::string& inputId);
    void nearArrived(AudioBuffer buffer);
    void farArrived(AudioBuffer buffer);
    void lose(Lost lost) {
        if (active && onLost) onLost(std::move(lost));
    }
    // From the sound event thread: hop onto the queue, and do nothing once the capture is gone or stopped.
    void loseLater(Lost::Kind kind) {
        queue->async([weak = weak_from_this(), kind] {
            if (auto self = weak.lock()) self->lose({kind, {}});
        });
    }
};

void VoiceProcessedCapture::Impl::open(const std::string& inputId) {
    AudioDeviceEvents::Handlers handlers;
    handlers.defaultInputChanged = [this](const auto&) { loseLater(Lost::Kind::devicesChanged); };
    handlers.defaultOutputChanged = [this](const auto&) { loseLater(Lost::Kind::devicesChanged); };
    events = std::make_unique<AudioDeviceEvents>(std::move(handlers));

    nearStream = std::make_unique<AudioCaptureStream>(
        inputId, format(), queue, [this](AudioBuffer buffer) { nearArrived(std::move(buffer)); },
        [this](AudioCaptureStream::Ended ended) {
            lose({ended.kind == AudioCaptureStream::Ended::Kind::deviceRemoved ? Lost::Kind::deviceRemoved
                                                                               : Lost::Kind::failed,
                  ended.message});
        });

    auto monitor = audioDeviceSnapshot().defaultOutputMonitor;
    if (!monitor) return;
    try {
        farStream = std::make_unique<AudioCaptureStream>(
            monitor->id, format(), queue, [this](AudioBuffer buffer) { farArrived(std::move(buffer)); },
            [this](AudioCaptureStream::Ended) {
                lose({Lost::Kind::devicesChanged, {}});
            },
            AudioCaptureStream::SourceWake::letSleep);
    } catch (const AudioError& error) {
        // An output we cannot listen to leaves nothing to cancel; the microphone is still worth processing.
        qCWarning(platformLog, "echo reduction runs without the output monitor: %s", error.what());
    }
}

void VoiceProcessedCapture::Impl::farArrived(AudioBuffer buffer) {
    const float* samples = buffer.floatSamples();
    if (!samples) return;
    farDelayNanoseconds = HostClock::nowNanoseconds() - buffer.presentationTime().nanoseconds().value_or(0);
    farPending.insert(farPending.end(), samples, samples + buffer.frameCount());
    size_t chunks = farPending.size() / chunk;
    for (size_t i = 0; i < chunks; ++i) processor.analyzeFarEnd(farPending.data() + i * chunk);
    farPending.erase(farPending.begin(), farPending.begin() + ptrdiff_t(chunks * chunk));
}

void VoiceProcessedCapture::Impl::nearArrived(AudioBuffer buffer) {
    const float* samples = buffer.floatSamples();
    if (!samples) return;
    if (nearPending.empty()) nearPendingHostTime = buffer.presentationTime().nanoseconds().value_or(0);
    nearPending.insert(nearPending.end(), samples, samples + buffer.frameCount());
    size_t chunks = nearPending.size() / chunk;
    if (chunks == 0) return;

    std::vector<float> processed(nearPending.begin(), nearPending.begin() + ptrdiff_t(chunks * chunk));
    int64_t now = HostClock::nowNanoseconds();
    for (size_t i = 0; i < chunks; ++i) {
        int64_t captured = nearPendingHostTime + nanosecondsPerFrame(int64_t(i * chunk));
        // How long ago the echo in this chunk was analysed as far end: our wait for the chunk, less the far
        // end's own wait.
        int64_t delay = (now - captured) - farDelayNanoseconds;
        processor.processNearEnd(processed.data() + i * chunk, int(delay / 1'000'000));
    }
    auto time = MediaTime::fromNanoseconds(nearPendingHostTime);
    nearPending.erase(nearPending.begin(), nearPending.begin() + ptrdiff_t(chunks * chunk));
    nearPendingHostTime += nanosecondsPerFrame(int64_t(chunks * chunk));
    if (active && onBuffer) onBuffer(AudioBuffer::ofFloat(std::move(processed), 1, VoiceProcessor::sampleRate, time));
}

VoiceProcessedCapture::VoiceProcessedCapture(std::string inputId, std::shared_ptr<SerialQueue> queue,
                                             BufferHandler onBuffer, LostHandler onLost)
    : impl_(std::make_shared<Impl>()) {
    impl_->queue = std::move(queue);
    impl_->onBuffer = std::move(onBuffer);
    impl_->onLost = std::move(onLost);
    try {
        impl_->open(inputId);
    } catch (...) {
        stop();
        throw;
    }
}

VoiceProcessedCapture::~VoiceProcessedCapture() { stop(); }

void VoiceProcessedCapture::start() {
    impl_->nearStream->start();
    if (impl_->farStream) {
        try {
            impl_->farStream->start();
        } catch (const AudioError& error) {
            qCWarning(platformLog, "echo reduction runs without the output monitor: %s", error.what());
            impl_->farStream.reset();
        }
    }
}

void VoiceProcessedCapture::stop() {
    impl_->active = false;
    impl_->events.reset();
    if (impl_->nearStream) impl_->nearStream->stop();
    if (impl_->farStream) impl_->farStream->stop();
    if (!impl_->queue->isCurrent()) impl_->queue->sync([] {});
}

bool VoiceProcessedCapture::hasFarEnd() const { return impl_->farStream != nullptr; }

} // namespace Platform
