#pragma once

// A live input for the voiceover recorder. Whoever implements it delivers every buffer in
// `VoiceoverFormat::format()` through `deliverBuffer`, and says through `reportLost` why it stopped (a sentence
// for the user), from any thread, possibly more than once. The recorder sets both callbacks before `start()` and
// clears them after `stop()`; setting and calling them is safe from any threads at once.

#include "Platform/foundation/AudioBuffer.h"

#include <functional>
#include <mutex>
#include <string>

namespace CaptureEngine {

class VoiceoverInput {
public:
    using BufferCallback = std::function<void(Platform::AudioBuffer)>;
    using LostCallback = std::function<void(std::string)>;

    virtual ~VoiceoverInput() = default;

    void setOnBuffer(BufferCallback callback);
    void setOnLost(LostCallback callback);

    // Starts delivering buffers, or throws (the microphone throws VoiceoverError).
    virtual void start() = 0;
    // Stops delivering buffers: once it returns, no buffer and no loss is delivered any more.
    virtual void stop() = 0;

protected:
    void deliverBuffer(Platform::AudioBuffer buffer) const;
    void reportLost(std::string reason) const;

private:
    mutable std::mutex mutex_;
    BufferCallback onBuffer_; // guarded by mutex_
    LostCallback onLost_;     // guarded by mutex_
};

} // namespace CaptureEngine
