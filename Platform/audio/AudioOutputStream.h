#pragma once

// One playback stream to the sound server's default output, fed interleaved float samples, that says how much of
// what it was given has been heard: the clock a player follows.
//
// `playedSeconds` is the stream's own time line: the position of the sample reaching the listener now (samples the
// device has played, less the output's latency), interpolated between the server's timing reports and never going
// back. It stands still before the first samples play, while the stream runs dry, and after its last sample.
//
// Threads: the constructor blocks for a round trip to the server; `write` blocks until the server takes the
// samples; call both from one worker thread (never the sound event thread). `interrupt`, `playedSeconds` and
// `hasFailed` may be called from any other thread at any time and only take the sound connection's lock briefly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

class AudioOutputStream {
public:
    // Opens a stream that starts playing once it holds about `bufferMilliseconds` of sound. Throws AudioError:
    // serverUnavailable, streamRefused (the format), deviceUnavailable (no output would take it).
    AudioOutputStream(int sampleRate, int channels, int bufferMilliseconds);
    ~AudioOutputStream();
    AudioOutputStream(const AudioOutputStream&) = delete;
    AudioOutputStream& operator=(const AudioOutputStream&) = delete;

    // Queues `frames` frames, waiting for room as the output plays. Returns early, having queued less, once the
    // stream is interrupted or has failed; returns the frames queued.
    std::int64_t write(const float* interleaved, std::int64_t frames);
    // No more samples: plays what is queued even if it is less than the stream waits for before it starts, and
    // calls `onPlayedOut` on the sound event thread once all of it has been heard (never after the stream is
    // gone). The callback must not block.
    void finish(std::function<void()> onPlayedOut);
    // Makes a waiting `write` return at once, and every later one return without queueing anything; what is queued
    // and not yet played is dropped, so the stream may stay connected, silent.
    void interrupt();

    // Seconds of this stream heard so far; none before the server has reported any timing.
    std::optional<double> playedSeconds() const;
    // The server ended the stream or the connection broke.
    bool hasFailed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
