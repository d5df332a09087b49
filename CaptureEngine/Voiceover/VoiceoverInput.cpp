#include "CaptureEngine/Voiceover/VoiceoverInput.h"

namespace CaptureEngine {

void VoiceoverInput::setOnBuffer(BufferCallback callback) {
    std::lock_guard lock(mutex_);
    onBuffer_ = std::move(callback);
}

void VoiceoverInput::setOnLost(LostCallback callback) {
    std::lock_guard lock(mutex_);
    onLost_ = std::move(callback);
}

void VoiceoverInput::deliverBuffer(Platform::AudioBuffer buffer) const {
    BufferCallback callback;
    {
        std::lock_guard lock(mutex_);
        callback = onBuffer_;
    }
    if (callback) callback(std::move(buffer));
}

void VoiceoverInput::reportLost(std::string reason) const {
    LostCallback callback;
    {
        std::lock_guard lock(mutex_);
        callback = onLost_;
    }
    if (callback) callback(std::move(reason));
}

} // namespace CaptureEngine
