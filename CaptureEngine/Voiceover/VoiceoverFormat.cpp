#include "CaptureEngine/Voiceover/VoiceoverFormat.h"

namespace CaptureEngine::VoiceoverFormat {

const Platform::PcmFormat& format() {
    static const Platform::PcmFormat format{Platform::PcmFormat::SampleType::float32, 48000, 1};
    return format;
}

bool matches(const Platform::AudioBuffer& buffer) {
    return buffer.sampleFormat() == Platform::AudioBuffer::SampleFormat::float32 &&
           buffer.sampleRate() == format().sampleRate && buffer.channels() == format().channels;
}

} // namespace CaptureEngine::VoiceoverFormat
