#include "Platform/media/encoding/MediaWriter.h"

#include "Platform/foundation/SerialQueue.h"
#include "Platform/foundation/ThreadPriority.h"
#include "Platform/media/pictures/ChangedRowsCopy.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Platform {
namespace {

struct Track {
    bool isVideo = false;
    VideoEncoder::Settings videoSettings;
    AudioEncoder::Settings audioSettings;
    std::unique_ptr<VideoEncoder> video; // worker only, once writing
    std::unique_ptr<AudioEncoder> audio; // worker only, once writing
    int stream = -1;
    std::atomic<int> queuedFrames = 0;
    std::atomic<int64_t> queuedVideoBytes = 0;
    int maxQueuedFrames = 4; // set once writing starts
    // The run and number of the frame queued last (PixelChanges), on the appending thread.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> lastQueuedFrame;
    std::atomic<int64_t> queuedAudioNanoseconds = 0;
};

// Gives back a track's share of the queue when the job that held it ends, however it ends.
class QueuedWork {
public:
    QueuedWork(std::atomic<int64_t>& counter, int64_t amount) : counter_(counter), amount_(amount) {
        counter_ += amount_;
    }
    QueuedWork(const QueuedWork& other) : counter_(other.counter_), amount_(other.amount_) { counter_ += amount_; }
    ~QueuedWork() { counter_ -= amount_; }

private:
    std::atomic<int64_t>& counter_;
    int64_t amount_;
};

} // namespace

struct MediaWriter::Impl {
    MediaMuxer muxer;
    std::vector<std::unique_ptr<Track>> tracks; // fixed once writing starts
    std::atomic<Status> status = Status::unknown;
    std::atomic<bool> finishing = false;
    std::atomic<bool> abandoned = false;
    mutable std::mutex errorMutex;
    std::optional<MediaError> firstError; // guarded by errorMutex
    MediaTime sessionStart;               // worker only
    MediaTime sessionEnd;                 // worker only; invalid unless the session was ended
    bool keepsRealTime = false;           // set before writing starts
    // Last, so it is destroyed first: no job outlives what it touches.
    SerialQueue worker;

    Impl(std::filesystem::path path, MediaMuxer::Settings settings, std::string label)
        : muxer(std::move(path), settings), worker(std::move(label)) {}

    // Makes the encoders, adds their streams and writes the header.
    void openTracks();

    bool accepting() const { return status == Status::writing && !finishing; }
    bool active() const { return !abandoned && status == Status::writing; }

    void fail(const MediaError& error) {
        std::lock_guard guard(errorMutex);
        if (!firstError) firstError = error;
        status = Status::failed;
    }

    // Runs one step of the worker, turning any failure into the writer's failure.
    template <typename Step>
    void attempt(Step step) {
        try {
            step();
        } catch (const MediaError& error) {
            fail(error);
        } catch (const std::exception& error) {
            fail(MediaError("write the movie", error.what()));
        }
    }

    // What a live track queues of a frame, and the memory it holds: a frame that waits behind a busy encoder, right
    // after the frame queued before it, waits as a copy of what changed, and its whole picture goes back to the
    // screen's pool at once. A take's first frames are slow to encode on a loaded machine; whole pictures queued
    // behind them were the take's high-water mark.
    std::pair<PixelBuffer, int64_t> queuedForm(Track& track, PixelBuffer frame) const {
        const PixelChanges* changes = frame.changes.get();
        const auto previous = std::exchange(
            track.lastQueuedFrame, changes ? std::optional(std::pair(changes->run, changes->frame)) : std::nullopt);
        const int64_t whole = int64_t(frame.bytesPerRow) * frame.height;
        const bool follows = changes && previous && previous->first == changes->run &&
                             previous->second + 1 == changes->frame && frame.width == track.videoSettings.width &&
                             frame.height == track.videoSettings.height;
        if (!keepsRealTime || !follows || track.queuedFrames == 0) return {std::move(frame), whole};
        ChangedRowsCopy copy = ChangedRowsCopy::of(frame);
        if (!copy.frame.isValid()) return {std::move(frame), whole};
        return {std::move(copy.frame), int64_t(copy.bytes)};
    }

    void writeAll(const Track& track, std::vector<EncodedPacket> packets) {
        for (auto& packet : packets) muxer.write(track.stream, std::move(packet));
    }

    Track& track(TrackID id, bool video) const {
        if (id < 0 || id >= int(tracks.size()) || tracks[size_t(id)]->isVideo != video) {
            throw std::invalid_argument("no such track in the movie writer");
        }
        return *tracks[size_t(id)];
    }

    void finishAll() {
        for (const auto& track : tracks) {
            if (track->video) writeAll(*track, track->video->finish());
            if (track->audio) writeAll(*track, track->audio->finish());
        }
        muxer.finish(sessionStart.isNumeric() ? sessionEnd - sessionStart : MediaTime::invalid());
        status = Status::completed;
    }
};

MediaWriter::MediaWriter(std::filesystem::path path, MediaMuxer::Settings container, std::string label)
    : impl_(std::make_shared<Impl>(std::move(path), container, std::move(label))) {}

MediaWriter::~MediaWriter() {
    impl_->abandoned = true;
    Status writing = Status::writing;
    Status unknown = Status::unknown;
    if (!impl_->status.compare_exchange_strong(writing, Status::cancelled)) {
        impl_->status.compare_exchange_strong(unknown, Status::cancelled);
    }
}

const std::filesystem::path& MediaWriter::path() const { return impl_->muxer.path(); }

MediaWriter::TrackID MediaWriter::addVideoTrack(VideoEncoder::Settings settings) {
    if (impl_->status != Status::unknown) throw std::logic_error("tracks are added before writing starts");
    auto track = std::make_unique<Track>();
    track->isVideo = true;
    track->videoSettings = settings;
    impl_->tracks.push_back(std::move(track));
    return TrackID(impl_->tracks.size() - 1);
}

MediaWriter::TrackID MediaWriter::addAudioTrack(AudioEncoder::Settings settings) {
    if (impl_->status != Status::unknown) throw std::logic_error("tracks are added before writing starts");
    auto track = std::make_unique<Track>();
    track->audioSettings = settings;
    impl_->tracks.push_back(std::move(track));
    return TrackID(impl_->tracks.size() - 1);
}

void MediaWriter::keepRealTime() { impl_->keepsRealTime = true; }

void MediaWriter::startWriting() {
    Impl& d = *impl_;
    if (d.status != Status::unknown) throw MediaError("start writing", "the writer has already started");
    try {
        if (!d.keepsRealTime) return d.openTracks();
        // Opened on the raised worker: the encoders' own threads take the priority of the thread that made them.
        d.worker.sync([&d] {
            raiseCurrentThreadPriority();
            d.openTracks();
        });
    } catch (const MediaError& error) {
        d.fail(error);
        throw;
    }
}

void MediaWriter::Impl::openTracks() {
    for (const auto& track : tracks) {
        if (track->isVideo) {
            track->maxQueuedFrames = std::max(
                4, int(std::lround(maxQueuedVideo.seconds() * std::max(1, track->videoSettings.expectedFrameRate))));
            track->video = std::make_unique<VideoEncoder>(track->videoSettings);
            track->stream = muxer.addStream(track->video->streamFormat());
        } else {
            track->audio = std::make_unique<AudioEncoder>(track->audioSettings);
            track->stream = muxer.addStream(track->audio->streamFormat());
        }
    }
    muxer.start();
    status = Status::writing;
}

void MediaWriter::startSession(MediaTime sourceTime) {
    impl_->worker.async([d = impl_.get(), sourceTime] { d->sessionStart = sourceTime; });
}

void MediaWriter::endSession(MediaTime sourceTime) {
    impl_->worker.async([d = impl_.get(), sourceTime] { d->sessionEnd = sourceTime; });
}

bool MediaWriter::isReadyForMoreMediaData(TrackID id) const {
    if (id < 0 || id >= int(impl_->tracks.size())) return false;
    const Track& track = *impl_->tracks[size_t(id)];
    if (track.isVideo)
        return track.queuedFrames < track.maxQueuedFrames && track.queuedVideoBytes < maxQueuedVideoBytes;
    return track.queuedAudioNanoseconds < *maxQueuedAudio.nanoseconds();
}

void MediaWriter::appendVideo(TrackID id, PixelBuffer frame, MediaTime time) {
    Impl& d = *impl_;
    if (!d.accepting() || !frame.isValid()) return;
    Track& track = d.track(id, true);
    auto [queued, size] = d.queuedForm(track, std::move(frame));
    ++track.queuedFrames;
    QueuedWork bytes(track.queuedVideoBytes, size);
    d.worker.async([d = impl_.get(), &track, frame = std::move(queued), time, bytes]() mutable {
        d->attempt([&] {
            if (!d->active() || !d->sessionStart.isNumeric()) return;
            MediaTime onTrack = time - d->sessionStart;
            if (onTrack < MediaTime::zero()) return;
            d->writeAll(track, track.video->encode(std::move(frame), onTrack));
        });
        --track.queuedFrames;
    });
}

void MediaWriter::appendAudio(TrackID id, AudioBuffer buffer) {
    Impl& d = *impl_;
    if (!d.accepting() || buffer.isEmpty()) return;
    Track& track = d.track(id, false);
    QueuedWork queued(track.queuedAudioNanoseconds, buffer.duration().nanoseconds().value_or(0));
    d.worker.async([d = impl_.get(), &track, buffer = std::move(buffer), queued] {
        d->attempt([&] {
            if (!d->active() || !d->sessionStart.isNumeric()) return;
            d->writeAll(track, track.audio->encode(buffer, buffer.presentationTime() - d->sessionStart));
        });
    });
}

void MediaWriter::reachTime(MediaTime sourceTime) {
    Impl& d = *impl_;
    if (!d.accepting()) return;
    d.worker.async([d = impl_.get(), sourceTime] {
        d->attempt([&] {
            if (!d->active() || !d->sessionStart.isNumeric()) return;
            d->muxer.reachTime(sourceTime - d->sessionStart);
        });
    });
}

void MediaWriter::finishWriting(std::function<void()> completion) {
    Impl& d = *impl_;
    if (d.status != Status::writing || d.finishing.exchange(true)) {
        if (completion) completion();
        return;
    }
    d.worker.async([d = impl_.get(), completion = std::move(completion)] {
        if (d->active()) d->attempt([&] { d->finishAll(); });
        if (completion) completion();
    });
}

MediaWriter::Status MediaWriter::status() const { return impl_->status; }

std::optional<MediaError> MediaWriter::error() const {
    std::lock_guard guard(impl_->errorMutex);
    return impl_->firstError;
}

} // namespace Platform
