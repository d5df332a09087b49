#include "Platform/audio/VoiceProcessor.h"

#include "Platform/audio/AudioError.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <string>

namespace Platform {

struct VoiceProcessor::Impl {
    std::unique_ptr<webrtc::AudioProcessing> processing;
    webrtc::StreamConfig mono;
    int rate = sampleRate;

    explicit Impl(int rate) : mono(rate, 1), rate(rate) {}
};

namespace {
void check(int result, const char* step, AudioError::Kind kind = AudioError::Kind::processingFailed) {
    if (result != webrtc::AudioProcessing::kNoError) {
        throw AudioError(kind,
                         std::string("voice processing could not ") + step + " (error " + std::to_string(result) + ")",
                         result);
    }
}

std::unique_ptr<webrtc::AudioProcessing> create(const webrtc::Config& config, const webrtc::StreamConfig& mono) {
    std::unique_ptr<webrtc::AudioProcessing> processing(webrtc::AudioProcessing::Create(config));
    if (!processing) check(webrtc::AudioProcessing::kCreationFailedError, "be created");
    webrtc::ProcessingConfig layout{{mono, mono, mono, mono}};
    check(processing->Initialize(layout), "be set up");
    return processing;
}
} // namespace

VoiceProcessor::VoiceProcessor() : impl_(std::make_unique<Impl>(sampleRate)) {
    webrtc::Config config;
    // The far end reaches us through the output's monitor, whose delay we can only estimate: let the canceller
    // find the delay itself, over the longer filter that tolerates it.
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    impl_->processing = create(config, impl_->mono);
    auto& processing = *impl_->processing;
    check(processing.high_pass_filter()->Enable(true), "filter low rumble");
    check(processing.echo_cancellation()->enable_drift_compensation(false), "be set up");
    check(processing.echo_cancellation()->Enable(true), "cancel echo");
    check(processing.noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh), "be set up");
    check(processing.noise_suppression()->Enable(true), "suppress noise");
}

VoiceProcessor::VoiceProcessor(Isolation isolation) : impl_(std::make_unique<Impl>(isolation.sampleRate)) {
    if (!supportsIsolationRate(isolation.sampleRate)) check(webrtc::AudioProcessing::kBadSampleRateError, "be set up");
    impl_->processing = create(webrtc::Config(), impl_->mono);
    auto& processing = *impl_->processing;
    check(processing.noise_suppression()->set_level(webrtc::NoiseSuppression::kVeryHigh), "be set up");
    check(processing.noise_suppression()->Enable(true), "suppress noise");
}

VoiceProcessor::~VoiceProcessor() = default;

bool VoiceProcessor::supportsIsolationRate(int rate) { return rate >= 8000 && rate <= 192000 && rate % 100 == 0; }

int VoiceProcessor::rate() const { return impl_->rate; }
int VoiceProcessor::frames() const { return impl_->rate / 100; }

void VoiceProcessor::analyzeFarEnd(const float* chunk) {
    const float* channels[] = {chunk};
    float unused[chunkFrames];
    float* output[] = {unused};
    impl_->processing->ProcessReverseStream(channels, impl_->mono, impl_->mono, output);
}

void VoiceProcessor::processNearEnd(float* chunk, int delayMilliseconds) {
    // The canceller accepts delays up to half a second; anything it refuses it clamps and reports, harmlessly.
    impl_->processing->set_stream_delay_ms(std::clamp(delayMilliseconds, 0, 500));
    float* channels[] = {chunk};
    impl_->processing->ProcessStream(channels, impl_->mono, impl_->mono, channels);
}

void VoiceProcessor::isolate(float* chunk) {
    float* channels[] = {chunk};
    check(impl_->processing->ProcessStream(channels, impl_->mono, impl_->mono, channels), "process a chunk",
          AudioError::Kind::processingStopped);
}

} // namespace Platform
