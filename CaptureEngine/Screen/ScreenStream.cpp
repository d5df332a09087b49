#include "CaptureEngine/Screen/ScreenStream.h"

#include "Platform/audio/AudioCaptureStream.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/audio/AudioError.h"
#include "Platform/foundation/Async.h"

namespace CaptureEngine {

struct ScreenStream::Sources {
    std::shared_ptr<Platform::X11ScreenStream> video;
    std::shared_ptr<Platform::PortalScreenStream> portal; // instead of `video` on a Wayland desktop
    std::optional<SystemAudio> systemAudio;
    std::unique_ptr<Platform::AudioCaptureStream> audio;

    void start() {
        if (systemAudio) {
            const auto devices = Platform::audioDeviceSnapshot();
            if (!devices.defaultOutputMonitor)
                throw Platform::AudioError(Platform::AudioError::Kind::deviceUnavailable,
                                           "there is no sound output whose audio could be recorded");
            // The output's monitor may sleep with its output: an idle output just records silence meanwhile.
            audio = std::make_unique<Platform::AudioCaptureStream>(
                devices.defaultOutputMonitor->id,
                Platform::PcmFormat{Platform::PcmFormat::SampleType::float32, 48000, 2}, systemAudio->queue,
                systemAudio->onBuffer, [](Platform::AudioCaptureStream::Ended) {},
                Platform::AudioCaptureStream::SourceWake::letSleep);
            audio->start();
        }
        if (portal)
            portal->start();
        else
            video->start();
    }

    void stop() {
        if (portal)
            portal->stop();
        else
            video->stop();
        if (audio) audio->stop();
    }
};

ScreenStream::ScreenStream(Platform::X11ScreenStream::Configuration configuration,
                           std::shared_ptr<Platform::SerialQueue> sampleQueue,
                           Platform::X11ScreenStream::SampleHandler onSample,
                           Platform::X11ScreenStream::StopHandler onStopWithError,
                           std::optional<SystemAudio> systemAudio)
    : sources_(std::make_shared<Sources>()) {
    sources_->video = std::make_shared<Platform::X11ScreenStream>(std::move(configuration), std::move(sampleQueue),
                                                                  std::move(onSample), std::move(onStopWithError));
    sources_->systemAudio = std::move(systemAudio);
}

ScreenStream::ScreenStream(std::shared_ptr<Platform::PortalScreenStream> portal, std::optional<SystemAudio> systemAudio)
    : sources_(std::make_shared<Sources>()) {
    sources_->portal = std::move(portal);
    sources_->systemAudio = std::move(systemAudio);
}

ScreenStream::~ScreenStream() = default;

QCoro::Task<void> ScreenStream::startCapture() {
    auto sources = sources_;
    auto job = [sources] { sources->start(); };
    co_await Platform::runInPool(std::move(job));
}

QCoro::Task<void> ScreenStream::stopCapture() {
    auto sources = sources_;
    auto job = [sources] { sources->stop(); };
    co_await Platform::runInPool(std::move(job));
}

void ScreenStream::copyWholeFrameNextTick() {
    if (sources_->portal)
        sources_->portal->deliverLastPictureAgain();
    else
        sources_->video->copyWholeFrameNextTick();
}

int64_t ScreenStream::mergedTicks() const { return statistics().mergedTicks; }

int64_t ScreenStream::unchangedTicks() const {
    const Platform::X11ScreenStream::Statistics statistics = this->statistics();
    return statistics.ticks - statistics.completeSamples;
}

Platform::X11ScreenStream::Statistics ScreenStream::statistics() const {
    return sources_->portal ? sources_->portal->statistics() : sources_->video->statistics();
}

} // namespace CaptureEngine
