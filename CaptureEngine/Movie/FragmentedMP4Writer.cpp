#include "CaptureEngine/Movie/FragmentedMP4Writer.h"

#include "CaptureEngine/Movie/FrameGrid.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/media/encoding/MediaWriter.h"

#include <QPromise>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>

namespace CaptureEngine {

using Platform::MediaTime;
using Platform::MediaWriter;

namespace {

// Screen content changes little from frame to frame, so key frames every 2 s cost little and keep seeking cheap.
constexpr MediaTime keyFrameInterval = MediaTime(2, 1);
// How often the writer's own clock looks for a fragment that is due: a cut comes at most this late.
constexpr MediaTime fragmentClockInterval = MediaTime(1, 10);
// How many ticks before the clock's tick the writer's own repeats stand. A frame taken later carries the tick it
// was grabbed on (at most one before now), and placing it on the movie's ticks moves it by up to half a tick, so
// from two ticks back no frame can still come.
constexpr int64_t repeatTicksBehind = 2;

std::string describe(const std::optional<std::string>& underlying) {
    return "asset writer failed: " + underlying.value_or("unknown error");
}

std::chrono::nanoseconds asDuration(MediaTime time) { return std::chrono::nanoseconds(time.nanoseconds().value()); }

// Encoder threads for real time: two for each 1080p30 worth of pixels a second (one slice each keeps a fully
// changing 1080p frame well inside its interval), never more than the processors this process may use. More
// threads than that only cost: each slice has its own overhead, and a still screen has nothing to share out.
int encoderThreads(int width, int height, int frameRate) {
    constexpr double full1080p30 = 1920.0 * 1080.0 * 30.0;
    const double load = double(width) * height * std::max(1, frameRate) / full1080p30;
    const int wanted = 2 * std::max(1, int(std::ceil(load)));
    return std::clamp(wanted, 1, std::max(1, QThread::idealThreadCount()));
}

} // namespace

FragmentedMP4Writer::WriterError::WriterError(std::optional<std::string> underlying)
    : ErrorOf(describe(underlying)), underlying_(std::move(underlying)) {}

struct FragmentedMP4Writer::State : std::enable_shared_from_this<State> {
    std::filesystem::path outputURL;
    std::shared_ptr<Platform::SerialQueue> queue;
    std::shared_ptr<PauseClock> pauseClock;
    MediaWriter writer;
    MediaWriter::TrackID videoTrack = -1;
    std::optional<MediaWriter::TrackID> micTrack;
    std::optional<MediaWriter::TrackID> systemAudioTrack;

    // Everything below lives on `queue`.
    bool sessionStarted = false;
    MediaTime sessionStartTime;
    std::optional<Platform::PixelBuffer> lastPixelBuffer;
    // A frame offered after `lastPixelBuffer` but dropped (paused, or the encoder's queue full): what the screen
    // shows now, for the heartbeat and the tail to show rather than an older picture.
    std::optional<Platform::PixelBuffer> newerPixelBuffer;
    // Every frame stands on a tick of the movie, counted from its first frame.
    std::optional<FrameGrid> grid;
    int64_t lastTick = -1;
    MediaTime lastAppendTime;
    Platform::SerialQueue::Timer heartbeat;
    Platform::SerialQueue::Timer fragmentClock;
    bool cutsOnClock = false;
    // Until the take starts recording, frames wait here rather than start the movie early.
    bool holdsFrames = false;
    std::optional<Platform::PixelBuffer> openingPixelBuffer;
    MediaTime endHostTime; // invalid until the take stopped
    MediaTime nextCut;     // from the session's start
    int frameRate = 30;
    bool finished = false;
    std::atomic<int64_t> appended = 0;
    std::atomic<int64_t> repeated = 0;
    std::atomic<int64_t> droppedQueueFull = 0;

    State(std::filesystem::path url, std::shared_ptr<Platform::SerialQueue> q, FileType fileType,
          std::shared_ptr<PauseClock> clock)
        : outputURL(url), queue(std::move(q)), pauseClock(std::move(clock)),
          writer(url,
                 {fileType == FileType::mpeg4 ? Platform::MediaMuxer::Container::mpeg4
                                              : Platform::MediaMuxer::Container::quickTimeMovie,
                  fragmentInterval},
                 queue->label() + ".writer") {}

    WriterError writerError() const {
        auto error = writer.error();
        return WriterError(error ? std::optional<std::string>(error->what()) : std::nullopt);
    }

    std::optional<MediaTime> retimed(MediaTime hostTime) const {
        if (!pauseClock) return hostTime;
        return pauseClock->recordingTime(hostTime);
    }

    bool videoReady() const {
        return writer.isReadyForMoreMediaData(videoTrack) && writer.status() == MediaWriter::Status::writing;
    }

    bool append(const Platform::PixelBuffer& pixelBuffer, MediaTime hostTime) {
        if (finished || afterTheEnd(hostTime)) return false;
        if (holdsFrames) {
            openingPixelBuffer = pixelBuffer;
            return true;
        }
        auto time = retimed(hostTime);
        if (!time) {
            // Seen while paused: the heartbeat and the tail repeat what the screen shows now, not what it showed
            // before the pause.
            if (lastPixelBuffer) newerPixelBuffer = pixelBuffer;
            return false;
        }
        if (writer.status() == MediaWriter::Status::failed) throw writerError();
        if (!sessionStarted) startSession(*time);
        if (!writer.isReadyForMoreMediaData(videoTrack)) {
            ++droppedQueueFull;
            if (lastPixelBuffer) newerPixelBuffer = pixelBuffer;
            return false;
        }
        const int64_t tick = grid->nearest(*time);
        if (tick <= lastTick) {
            // A second picture for the tick: the heartbeat and the tail show it, rather than the older one.
            if (tick == lastTick) newerPixelBuffer = pixelBuffer;
            return false;
        }
        writer.appendVideo(videoTrack, pixelBuffer, grid->time(tick));
        ++appended;
        lastPixelBuffer = pixelBuffer;
        newerPixelBuffer.reset();
        placedAt(tick);
        return true;
    }

    void startSession(MediaTime time) {
        writer.startSession(time);
        sessionStarted = true;
        sessionStartTime = time;
        grid.emplace(time, frameRate);
        startHeartbeat();
        if (cutsOnClock) startFragmentClock();
    }

    void placedAt(int64_t tick) {
        lastTick = tick;
        lastAppendTime = grid->time(tick);
    }

    // The latest tick the writer may repeat a picture on, for the recording time `time`.
    int64_t repeatTick(MediaTime time) const { return grid->atOrBefore(time) - repeatTicksBehind; }

    void appendAudio(const Platform::AudioBuffer& buffer, std::optional<MediaWriter::TrackID> track) {
        if (!track || finished || !sessionStarted || afterTheEnd(buffer.presentationTime())) return;
        if (writer.status() != MediaWriter::Status::writing || !writer.isReadyForMoreMediaData(*track)) return;
        auto time = retimed(buffer.presentationTime());
        if (!time) return;
        writer.appendAudio(*track, beforeTheEnd(buffer).withPresentationTime(*time));
    }

    bool afterTheEnd(MediaTime hostTime) const { return endHostTime.isValid() && hostTime >= endHostTime; }

    // The part of a buffer recorded before the take stopped: the sound must not outlast the picture.
    Platform::AudioBuffer beforeTheEnd(const Platform::AudioBuffer& buffer) const {
        if (!endHostTime.isValid()) return buffer;
        const MediaTime kept = (endHostTime - buffer.presentationTime()).convertScale(buffer.sampleRate());
        return kept.isNumeric() ? buffer.firstFrames(kept.value()) : buffer;
    }

    void openSession(MediaTime hostTime) {
        if (!std::exchange(holdsFrames, false)) return;
        if (auto opening = std::exchange(openingPixelBuffer, std::nullopt)) append(*opening, hostTime);
    }

    // Where the movie stands now: the host clock, or the stop when the take has stopped.
    MediaTime hostNow() const {
        const MediaTime now = Platform::HostClock::now();
        return endHostTime.isValid() ? Platform::min(now, endHostTime) : now;
    }

    void startHeartbeat() {
        std::weak_ptr<State> weak = weak_from_this();
        heartbeat = queue->startTimer(asDuration(heartbeatInterval), asDuration(heartbeatInterval), [weak] {
            if (auto state = weak.lock()) state->beat();
        });
    }

    // Fragments are cut on time by this clock, not only when a frame comes: a still screen sends one a second,
    // and a kill would otherwise lose up to a fragment and a second. It ticks on `queue`, so no frame appended
    // later stands more than a tick and a half before the time it reports.
    void startFragmentClock() {
        nextCut = fragmentInterval;
        std::weak_ptr<State> weak = weak_from_this();
        fragmentClock = queue->startTimer(asDuration(fragmentClockInterval), asDuration(fragmentClockInterval), [weak] {
            if (auto state = weak.lock()) state->reachNow();
        });
    }

    void reachNow() {
        if (finished || writer.status() != MediaWriter::Status::writing) return;
        // While paused the movie stands where the pause began; the first frame after it is not earlier.
        const MediaTime now = hostNow();
        const MediaTime time = pauseClock ? pauseClock->recordedUpTo(now) : now;
        if (!time.isValid()) return;
        // The cut's two repeats both stand where no frame can still come.
        const int64_t cutTick = repeatTick(time) - 1;
        if (grid->offset(cutTick) < nextCut) return;
        while (nextCut <= grid->offset(cutTick)) nextCut += fragmentInterval;
        // A sample's length is told only by the one after it. On a still screen the latest frame is repeated at
        // the cut, goes into the fragment lasting one frame, and is repeated once more right after it: the
        // fragment reaches the cut instead of ending where that frame began, and the time line has no hole.
        const bool still = lastPixelBuffer && cutTick > lastTick;
        if (!still || !videoReady()) return writer.reachTime(time);
        const bool paused = !retimed(now);
        for (const int64_t tick : {cutTick, cutTick + 1}) {
            if (paused)
                repeatFromBeforeThePause(tick);
            else
                repeat(tick);
            if (tick == cutTick) writer.reachTime(grid->time(cutTick));
        }
    }

    // On a still screen the capture sends nothing; repeating the last frame keeps the movie moving with the take.
    void beat() {
        if (finished || !lastPixelBuffer || !videoReady() || endHostTime.isValid()) return;
        auto time = retimed(Platform::HostClock::now());
        if (!time) return;
        const int64_t tick = repeatTick(*time);
        // The fragment clock is about to cut and repeats the picture at the cut itself. A beat just before would
        // leave the cut falling right after it, with the beat's frame not yet written: a reader of the movie after
        // a kill would take the long frame before it as lasting one frame, and lose up to a second and a half.
        if (cutsOnClock && grid->offset(tick + 1) >= nextCut) return;
        if (tick > lastTick && grid->time(tick) - lastAppendTime > heartbeatThreshold) repeat(tick);
    }

    // Appends the screen's latest picture again on `tick`.
    void repeat(int64_t tick) {
        if (newerPixelBuffer) lastPixelBuffer = std::exchange(newerPixelBuffer, std::nullopt);
        repeatFromBeforeThePause(tick);
    }

    // While paused: the last frame recorded, not a picture the screen showed during the pause.
    void repeatFromBeforeThePause(int64_t tick) {
        writer.appendVideo(videoTrack, *lastPixelBuffer, grid->time(tick));
        ++repeated;
        placedAt(tick);
    }

    // The movie ends at the stop: now, or where the pause began when the take ends paused (the tail then shows
    // the picture from before the pause). Its last frame lasts until then; when the screen was still for longer
    // than a tick, the tail frame repeats the picture on the last tick before the end, so the movie's frames never
    // run longer than a tick without one.
    void appendTail() {
        // Even past a full encoder queue: without it the movie would end wherever the last change was.
        if (!lastPixelBuffer || writer.status() != MediaWriter::Status::writing) return;
        const MediaTime now = hostNow();
        const std::optional<MediaTime> running = retimed(now);
        const MediaTime end = running ? *running : pauseClock->recordedUpTo(now); // only a pause clock gives none
        if (!end.isValid()) return;
        const int64_t tick = grid->before(end);
        if (tick > lastTick) {
            if (running)
                repeat(tick);
            else
                repeatFromBeforeThePause(tick);
        }
        writer.endSession(end);
    }

    // The queue step of finishing; false when an earlier call already finished.
    bool finishStep() {
        if (finished) return false;
        finished = true;
        heartbeat.cancel();
        fragmentClock.cancel();
        // A take stopped before it started recording still shows what the screen showed.
        openSession(hostNow());
        // The tail frame makes the movie last until the stop, however long the screen was still before it.
        appendTail();
        return true;
    }
};

FragmentedMP4Writer::FragmentedMP4Writer(std::filesystem::path outputURL, int width, int height,
                                         std::shared_ptr<Platform::SerialQueue> queue, FileType fileType,
                                         int expectedFrameRate, bool tagBT709, bool micTrack, bool systemAudioTrack,
                                         std::shared_ptr<PauseClock> pauseClock)
    : state_(std::make_shared<State>(std::move(outputURL), std::move(queue), fileType, std::move(pauseClock))) {
    using Platform::VideoEncoder;
    State& s = *state_;
    s.frameRate = std::max(1, expectedFrameRate);
    s.videoTrack =
        s.writer.addVideoTrack({width, height, expectedFrameRate,
                                tagBT709 ? VideoEncoder::ColorTags::bt709 : VideoEncoder::ColorTags::untagged,
                                keyFrameInterval, encoderThreads(width, height, expectedFrameRate)});
    if (micTrack) s.micTrack = s.writer.addAudioTrack({48000, 1, 96000});
    if (systemAudioTrack) s.systemAudioTrack = s.writer.addAudioTrack({48000, 2, 160000});
    s.writer.keepRealTime();
    try {
        s.writer.startWriting();
    } catch (const Platform::MediaError& error) {
        throw WriterError(std::string(error.what()));
    }
}

FragmentedMP4Writer::~FragmentedMP4Writer() = default;

const std::filesystem::path& FragmentedMP4Writer::outputURL() const { return state_->outputURL; }

bool FragmentedMP4Writer::append(const Platform::PixelBuffer& pixelBuffer, MediaTime hostTime) {
    return state_->append(pixelBuffer, hostTime);
}

void FragmentedMP4Writer::cutFragmentsOnClock() {
    state_->queue->sync([state = state_.get()] { state->cutsOnClock = true; });
}

void FragmentedMP4Writer::holdFramesUntilOpened() {
    state_->queue->sync([state = state_.get()] { state->holdsFrames = true; });
}

void FragmentedMP4Writer::openSession(MediaTime hostTime) {
    state_->queue->async([state = state_, hostTime] { state->openSession(hostTime); });
}

void FragmentedMP4Writer::endSessionAt(MediaTime hostTime) {
    state_->queue->async([state = state_, hostTime] {
        if (!state->endHostTime.isValid()) state->endHostTime = hostTime;
    });
}

void FragmentedMP4Writer::throwIfFailed() const {
    if (state_->writer.status() == MediaWriter::Status::failed) throw state_->writerError();
}

void FragmentedMP4Writer::appendAudio(Platform::AudioBuffer buffer, AudioTrack track) {
    auto state = state_;
    auto trackID = track == AudioTrack::mic ? state->micTrack : state->systemAudioTrack;
    if (!trackID) return;
    state->queue->async([state, buffer = std::move(buffer), trackID] { state->appendAudio(buffer, trackID); });
}

QCoro::Task<void> FragmentedMP4Writer::finish() { return finish(state_); }

QCoro::Task<void> FragmentedMP4Writer::finish(std::shared_ptr<State> state) {
    // g++ 12 destroys temporaries of a co_await's full expression twice: the task is made in its own statement.
    auto queueStep = Platform::runOn(state->queue, [state] { return state->finishStep(); });
    bool goOn = co_await std::move(queueStep);
    if (!goOn) co_return;
    if (state->writer.status() != MediaWriter::Status::writing) throw state->writerError();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> written = promise->future();
    promise->start();
    state->writer.finishWriting([promise] { promise->finish(); });
    co_await written;
    if (state->writer.status() != MediaWriter::Status::completed) throw state->writerError();
}

MediaTime FragmentedMP4Writer::sessionStartTime() const {
    return state_->queue->sync([state = state_.get()] { return state->sessionStartTime; });
}

FragmentedMP4Writer::Statistics FragmentedMP4Writer::statistics() const {
    return {state_->appended, state_->repeated, state_->droppedQueueFull};
}

} // namespace CaptureEngine
