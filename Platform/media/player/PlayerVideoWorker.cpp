#include "Platform/media/player/PlayerVideoWorker.h"

#include "Platform/foundation/ThreadPriority.h"
#include "Platform/media/decoding/DecodingStopped.h"

#include <cmath>
#include <pthread.h>

namespace Platform {
namespace {

// A little slack so that a time sitting on the grid counts as on it despite rounding in seconds.
constexpr double gridSlack = 1e-9;

// The step between the pictures of a run: one frame, or whole frames at a time above twice the normal rate, so
// that fast playing does not make more pictures per second than anyone can see.
MediaTime stepFor(const PlayerItem& item, double rate) {
    auto frames = std::int64_t(std::max(1.0, std::floor(rate)));
    return item.effectiveFrameDuration().multipliedBy(frames, 1);
}

// The first grid time after `time` (or at or after it, with `orAt`).
MediaTime gridTime(MediaTime time, MediaTime step, bool orAt) {
    double steps = time.seconds() / step.seconds();
    auto index = orAt ? std::int64_t(std::ceil(steps - gridSlack)) : std::int64_t(std::floor(steps + gridSlack)) + 1;
    return step.multipliedBy(std::max<std::int64_t>(index, 0), 1);
}

} // namespace

PlayerVideoWorker::PlayerVideoWorker(Callbacks callbacks) : callbacks_(std::move(callbacks)) {
    thread_ = std::thread([this] { loop(); });
    pthread_setname_np(thread_.native_handle(), "player.video");
}

PlayerVideoWorker::~PlayerVideoWorker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        making_.request_stop();
    }
    wake_.notify_all();
    thread_.join();
}

void PlayerVideoWorker::start(Run run) {
    bool reused = false;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        next_ = run.from;
        clock_ = run.from;
        run_ = std::move(run);
        madeFirst_ = false;
        handedFirst_ = false;
        queue_.clear();
        making_.request_stop();
        if (lastFirst_ && lastFirst_->item != run_->item) lastFirst_.reset();
        // Play pressed where the player stands asks again for the picture the paused run has just made.
        reused = lastFirst_ && lastFirst_->time == run_->from;
        if (reused) {
            queue_.push_back({run_->generation, run_->from, lastFirst_->image});
            advance(run_->from);
        }
        generation = run_->generation;
    }
    wake_.notify_all();
    if (reused) callbacks_.firstFrameReady(generation);
}

void PlayerVideoWorker::setPictureArea(QSize area) {
    std::lock_guard lock(mutex_);
    if (area == area_) return;
    area_ = area;
    lastFirst_.reset();
}

void PlayerVideoWorker::stop() {
    std::lock_guard lock(mutex_);
    run_.reset();
    next_.reset();
    queue_.clear();
    making_.request_stop();
}

std::optional<PlayerVideoWorker::Frame> PlayerVideoWorker::takeDue(std::uint64_t generation, MediaTime clock) {
    std::optional<Frame> due;
    {
        std::lock_guard lock(mutex_);
        if (!run_ || run_->generation != generation) return std::nullopt;
        clock_ = max(clock_, clock);
        while (!queue_.empty() && queue_.front().time <= clock) {
            due = std::move(queue_.front());
            queue_.pop_front();
            // A run's first picture is the one a seek asked for: shown, even when a late turn finds the next due too.
            if (!handedFirst_) break;
        }
        if (due) handedFirst_ = true;
    }
    if (due) wake_.notify_all();
    return due;
}

std::optional<MediaTime> PlayerVideoWorker::nextTime() const {
    if (!run_ || !next_) return std::nullopt;
    if (!madeFirst_ || !run_->playing) return next_;
    MediaTime step = stepFor(*run_->item, run_->rate);
    // Behind the clock by more than a step: go straight to where the clock is.
    if (*next_ + step <= clock_) return gridTime(clock_, step, true);
    return next_;
}

void PlayerVideoWorker::advance(MediaTime made) {
    madeFirst_ = true;
    next_.reset();
    if (!run_->playing) return;
    MediaTime following = gridTime(made, stepFor(*run_->item, run_->rate), false);
    if (following < run_->item->playableDuration()) next_ = following;
}

QImage PlayerVideoWorker::make(MediaTime time, QSize area, const std::stop_token& stop) {
    MediaTime end = item_->playableDuration();
    // The end itself shows nothing any more: show the last frame's worth before it.
    if (time >= end) time = max(MediaTime::zero(), end - item_->effectiveFrameDuration().multipliedBy(1, 2));
    if (!producer_) {
        producer_ = item_->makeFrameProducer();
        producerArea_ = QSize();
    }
    if (area != producerArea_) {
        producer_->setPictureArea(area);
        producerArea_ = area;
    }
    return producer_->frameAt(time, stop);
}

void PlayerVideoWorker::loop() {
    // While playing, a picture made late is shown late, or passed over: the thread then runs ahead of ordinary work.
    // A paused run's picture (a seek, the picture after an edit) is ordinary work: made ahead of the main thread on a
    // machine with few cores, it would hold up the editing that asked for it.
    TimeKeepingPriority priority;
    for (;;) {
        Run run;
        MediaTime time;
        QSize area;
        bool first = false;
        std::stop_token stop;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || (nextTime() && queue_.size() < queueCapacity); });
            if (quit_) return;
            run = *run_;
            time = *nextTime();
            area = area_;
            first = !madeFirst_;
            making_ = std::stop_source();
            stop = making_.get_token();
        }
        priority.keepTime(run.playing);
        if (run.item != item_) {
            producer_.reset();
            item_ = run.item;
        }
        QImage image;
        try {
            image = make(time, area, stop);
        } catch (const DecodingStopped&) {
            continue; // its run is over: the next picture is the new run's
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                if (run_ && run_->generation == run.generation) next_.reset();
            }
            callbacks_.failed(run.generation, std::current_exception());
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            if (!run_ || run_->generation != run.generation) continue;
            // A picture made for an area that has changed since is not taken again.
            if (first && area == area_) lastFirst_ = FirstPicture{run.item, time, image};
            queue_.push_back({run.generation, time, std::move(image)});
            advance(time);
        }
        if (first) callbacks_.firstFrameReady(run.generation);
    }
}

} // namespace Platform
