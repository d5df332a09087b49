#pragma once

// The picture half of a Player: on its own thread, makes the current item's pictures a few frames ahead of the
// player's clock and queues them, each marked with the run (generation) it belongs to.
//
// A run starts at a position: its first picture is that position's exactly (what a seek shows), the following
// ones sit on the item's frame grid, one frame apart (several at a high rate). A paused run makes only the first
// picture. Pictures that the clock has already passed are skipped, not made, so a slow compositor falls behind in
// smoothness, never in time. Starting a run drops every queued picture of the ones before, and stops the picture
// being made for an old run at the decoder's next frame (see PlayerFrameProducer::frameAt), or throws it away
// when it is done, so that the new run's first picture is started at once and no old picture is ever handed out.
// The one exception is the picture itself: a run that starts where the last first picture of the same item was
// made (play pressed where a seek or the item's start left the player) takes that picture again, rather than
// waiting for it anew.
//
// Threads: every public member is for the player's thread; none blocks for more than a mutex. The callbacks run
// on the worker thread (`firstFrameReady` of a picture taken again, on the thread calling `start`) and must not
// block.

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/player/PlayerItem.h"
#include "Platform/media/player/PlayerRun.h"

#include <QImage>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace Platform {

class PlayerVideoWorker {
public:
    struct Frame {
        std::uint64_t generation = 0;
        MediaTime time;
        QImage image;
    };
    struct Callbacks {
        // The first picture of the run `generation` is queued.
        std::function<void(std::uint64_t generation)> firstFrameReady;
        // The item's pictures could not be made.
        PlayerRun::Failed failed;
    };
    struct Run : PlayerRun {
        // A paused run makes its first picture only.
        bool playing = false;
    };

    explicit PlayerVideoWorker(Callbacks callbacks);
    // Joins the thread, after the picture being made now is stopped or done.
    ~PlayerVideoWorker();
    PlayerVideoWorker(const PlayerVideoWorker&) = delete;
    PlayerVideoWorker& operator=(const PlayerVideoWorker&) = delete;

    void start(Run run);
    // The size the pictures are shown at, for the pictures made from now on (see PlayerFrameProducer); the first
    // picture of a run is made again for it rather than taken again.
    void setPictureArea(QSize area);
    // Makes no more pictures; the queued ones are dropped.
    void stop();
    // The latest queued picture of the run `generation` due at `clock` (its time at or before it); the earlier ones
    // are dropped unseen. Also tells the worker where the clock is.
    std::optional<Frame> takeDue(std::uint64_t generation, MediaTime clock);

    static constexpr std::size_t queueCapacity = 4;

private:
    void loop();
    // The time of the next picture to make, under the mutex; none when the run has made all it should.
    std::optional<MediaTime> nextTime() const;
    void advance(MediaTime made);
    QImage make(MediaTime time, QSize area, const std::stop_token& stop);

    Callbacks callbacks_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    bool quit_ = false;
    std::optional<Run> run_;
    std::optional<MediaTime> next_;
    bool madeFirst_ = false;
    bool handedFirst_ = false;
    MediaTime clock_ = MediaTime::zero();
    QSize area_;
    std::deque<Frame> queue_;
    struct FirstPicture {
        std::shared_ptr<const PlayerItem> item;
        MediaTime time;
        QImage image;
    };
    std::optional<FirstPicture> lastFirst_; // the latest run's first picture, of the item it was made of
    std::stop_source making_;               // of the picture being made: stopped when its run is over
    // The worker thread's own.
    std::shared_ptr<const PlayerItem> item_;
    std::unique_ptr<PlayerFrameProducer> producer_;
    QSize producerArea_; // what producer_ was told
    std::thread thread_;
};

} // namespace Platform
