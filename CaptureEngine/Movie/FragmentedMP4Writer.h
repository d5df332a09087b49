#pragma once

#include "CaptureEngine/Foundation/PauseClock.h"
#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/Error.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/PixelBuffer.h"
#include "Platform/foundation/SerialQueue.h"

#include <QCoroTask>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace CaptureEngine {

// Turns a live stream of frames, and optionally of microphone and system-audio buffers, into one movie written as
// a fragment every 1.5 s, so a cut-off file keeps its completed fragments. It owns the take's time line:
//  - the first frame starts the writing session, and its retimed time is the movie's zero (`sessionStartTime`);
//    an owner whose sources start before the take does (`holdFramesUntilOpened`) starts it with `openSession`;
//  - every frame and audio buffer is moved earlier by the time the take has spent paused (`PauseClock`), and what
//    arrives during a pause is dropped;
//  - every frame stands on a tick of the expected frame rate counted from the movie's zero (`FrameGrid`): the
//    tick nearest its time, so every reader sees the take's frame rate, across pauses and still stretches alike;
//  - frames must strictly advance: one whose tick is not later than the last appended frame's is dropped;
//  - a heartbeat every second repeats the last frame when none came for 0.9 s, so a still screen still moves the
//    movie on; the frame it repeats is the latest one offered, even one that was dropped (during a pause, with
//    the encoder's queue full, or a second one for a tick), so the movie never keeps showing a picture the screen
//    no longer shows. Repeats stand a couple of ticks back, where no frame taken later can fall;
//  - `finish()` ends the movie at the stop time (`endSessionAt`, or when it runs): its last frame lasts until then
//    (repeated on the last tick before the stop when the screen was still for longer than a tick), and nothing
//    recorded after that time is in it.
// Audio before the first frame is dropped, and a buffer that began before it is trimmed to it. When the encoders
// fall behind, frames and buffers are dropped rather than queued: memory stays flat for any length of take.
//
// All times are host-clock times (`Platform::HostClock`); the writer reads the clock itself for the heartbeat and
// the tail frame.
//
// Thread rules: every variable of the writer lives on `queue`, the owner's serial queue. `append` must be called
// on it (the owner either receives its frames there or submits each frame to it); the heartbeat fires on it;
// `appendAudio` may be called from any thread and hops to it; `finish()` and `sessionStartTime()` wait for it.
// Encoding and writing run on a worker thread of the writer's own.
class FragmentedMP4Writer {
public:
    enum class FileType { mpeg4, quickTimeMovie };
    enum class AudioTrack { mic, systemAudio };

    // "asset writer failed: " followed by the underlying failure's text, or by "unknown error" when there is none.
    class WriterError : public Platform::ErrorOf<WriterError> {
    public:
        explicit WriterError(std::optional<std::string> underlying);
        const std::optional<std::string>& underlying() const { return underlying_; }

    private:
        std::optional<std::string> underlying_;
    };

    static constexpr Platform::MediaTime fragmentInterval = Platform::MediaTime(900, 600);
    static constexpr Platform::MediaTime heartbeatInterval = Platform::MediaTime(1, 1);
    static constexpr Platform::MediaTime heartbeatThreshold = Platform::MediaTime(9, 10);

    // Creates the file and starts writing. Throws the file's own error when it cannot be created (an existing file
    // is never replaced) and WriterError when the encoders or the header fail. `tagBT709` tags the video BT.709
    // (the screen's sRGB pixels); without it the video carries no colour tags. The tracks are video, then the
    // microphone (AAC mono 96 kbit/s) when `micTrack`, then the system audio (AAC stereo 160 kbit/s) when
    // `systemAudioTrack`. Blocks briefly (opening encoders); call it off the main thread.
    FragmentedMP4Writer(std::filesystem::path outputURL, int width, int height,
                        std::shared_ptr<Platform::SerialQueue> queue, FileType fileType, int expectedFrameRate,
                        bool tagBT709, bool micTrack, bool systemAudioTrack, std::shared_ptr<PauseClock> pauseClock);
    // Without `finish()` the file is left as a cut-off file: its completed fragments stay.
    ~FragmentedMP4Writer();
    FragmentedMP4Writer(const FragmentedMP4Writer&) = delete;
    FragmentedMP4Writer& operator=(const FragmentedMP4Writer&) = delete;

    const std::filesystem::path& outputURL() const;

    // What became of the frames so far: appended from the source, appended again (heartbeat and tail), and
    // dropped because the encoder's queue was full.
    struct Statistics {
        int64_t appended = 0;
        int64_t repeated = 0;
        int64_t droppedQueueFull = 0;
        int64_t written() const { return appended + repeated; }
    };

    // Adds one frame shown at `hostTime`; false when it was not taken (paused, finished, not later than the last
    // frame, or the encoder's queue full). Must run on `queue`. Throws WriterError once the writer has failed.
    bool append(const Platform::PixelBuffer& pixelBuffer, Platform::MediaTime hostTime);
    // Cuts each fragment when the host clock reaches it, not only when the next frame comes (a still screen sends
    // one a second), so a killed take loses at most about one fragment interval. Only for an owner whose frames
    // are timed on `queue` as they are taken (the screen stream, which times each frame by the tick of its own
    // clock it was grabbed on): no frame appended later may be more than one frame interval earlier than the clock
    // was. Call before the first frame; waits for `queue`.
    void cutFragmentsOnClock();
    // For an owner whose sources run before the take starts recording: frames wait (only the latest is kept) until
    // `openSession`, and the movie begins then. Call before the first frame; waits for `queue`.
    void holdFramesUntilOpened();
    // The take starts recording at `hostTime`: the movie begins there, showing the latest frame offered before it.
    // Any thread; never blocks.
    void openSession(Platform::MediaTime hostTime);
    // The take stopped at `hostTime`: frames and audio after it are left out, and `finish()` ends the movie there.
    // The first call counts. Any thread; never blocks.
    void endSessionAt(Platform::MediaTime hostTime);
    // Throws WriterError once the writer has failed (a still screen appends nothing that would tell). Any thread.
    void throwIfFailed() const;
    // Adds one buffer (timed by its host-clock presentation time) to a track; a track the writer was not made
    // with ignores it. Any thread; never blocks.
    void appendAudio(Platform::AudioBuffer buffer, AudioTrack track);
    // Ends the movie: frames and audio that arrive after its step on `queue` are ignored; a second call returns at
    // once. Suspends (never blocks the caller's thread) until the file is written; throws WriterError when the
    // writer failed. The caller's thread needs a running event loop; the writer may be destroyed while it waits.
    QCoro::Task<void> finish();
    // The retimed time of the movie's first frame; invalid before it. Waits for `queue` (runs at once on it).
    Platform::MediaTime sessionStartTime() const;
    // Any thread; never blocks.
    Statistics statistics() const;

private:
    struct State;
    static QCoro::Task<void> finish(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

} // namespace CaptureEngine
