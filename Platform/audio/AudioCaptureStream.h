#pragma once

// One recording stream from one source of the sound server (a microphone, or an output's monitor for the system
// audio), in exactly the format asked for: the server converts and resamples. The stream is pinned to its
// source, so the server never moves it to another device behind our back; if the source goes away the stream
// ends and says so.
//
// Each buffer's presentation time is the host-clock time (CLOCK_MONOTONIC, in nanoseconds) of its first sample,
// corrected for the latency of the device and the server. Successive times always increase; they jitter by a few
// milliseconds around the true capture time, so a consumer that needs a gapless time line counts frames from the first
// buffer's time.
//
// Threads: the constructor and `start()` block for a round trip to the server; call them from any thread but
// the sound event thread. `stop()` and the destructor may also be called from the stream's queue (from inside a
// handler). Buffers and the end report arrive on the queue given to the constructor, in order, one at a time;
// the end report comes after the last buffer, and at most once.

#include "Platform/audio/PcmFormat.h"
#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/SerialQueue.h"

#include <functional>
#include <memory>
#include <string>

namespace Platform {

class AudioCaptureStream {
public:
    struct Ended {
        enum class Kind {
            deviceRemoved, // the source no longer exists (unplugged, its module unloaded)
            failed,        // the server ended the stream, or the connection to the server broke
        };
        Kind kind = Kind::failed;
        std::string message; // the server's text
    };
    using BufferHandler = std::function<void(AudioBuffer)>;
    using EndHandler = std::function<void(Ended)>;

    enum class SourceWake {
        keepAwake,
        letSleep, // for monitors: an idle output may still suspend itself while we listen
    };

    // Opens a paused stream on the source `sourceId`. Throws AudioError: serverUnavailable, streamRefused (the
    // format), deviceUnavailable (the source is missing or refused us).
    AudioCaptureStream(std::string sourceId, PcmFormat format, std::shared_ptr<SerialQueue> queue,
                       BufferHandler onBuffer, EndHandler onEnded, SourceWake wake = SourceWake::keepAwake);
    ~AudioCaptureStream();
    AudioCaptureStream(const AudioCaptureStream&) = delete;
    AudioCaptureStream& operator=(const AudioCaptureStream&) = delete;

    // Lets the sound flow. Throws AudioError(startFailed), also for a stream that already ended. Calling it
    // again does nothing.
    void start();
    // Closes the stream. Once it returns, no handler runs any more. Calling it again does nothing.
    void stop();

    const std::string& sourceId() const { return sourceId_; }
    const PcmFormat& format() const { return format_; }

    // A stream asks for buffers of about this length; the server may deliver more or less at a time.
    static constexpr int fragmentMilliseconds = 20;

private:
    struct Impl;
    std::string sourceId_;
    PcmFormat format_;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
