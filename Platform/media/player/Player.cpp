#include "Platform/media/player/Player.h"

#include "Platform/foundation/HostClock.h"
#include "Platform/media/player/PlayerAudioWorker.h"
#include "Platform/media/player/PlayerVideoWorker.h"

#include <cmath>
#include <stdexcept>

namespace Platform {
namespace {

// How often the clock is read while playing: well under a frame, so a picture is shown within a few
// milliseconds of its time.
constexpr int tickMilliseconds = 4;

// The first multiple of `step` after `time`.
MediaTime multipleAfter(MediaTime time, MediaTime step) {
    auto index = std::int64_t(std::floor(time.seconds() / step.seconds())) + 1;
    return step.multipliedBy(std::max<std::int64_t>(index, 0), 1);
}

bool isUsableTolerance(MediaTime tolerance) {
    return (tolerance.isNumeric() && tolerance >= MediaTime::zero()) || tolerance.isPositiveInfinity();
}

} // namespace

Player::Player(QObject* parent) : QObject(parent) {
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(tickMilliseconds);
    connect(&ticker_, &QTimer::timeout, this, &Player::tick);
    // The workers call from their threads; everything they report is handled here, on the player's thread.
    PlayerVideoWorker::Callbacks video;
    video.firstFrameReady = [this](std::uint64_t generation) {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation >= itemGeneration_ && status_ == Status::unknown) setStatus(Status::readyToPlay);
                if (generation == generation_) deliverDue(clockNow());
            },
            Qt::QueuedConnection);
    };
    video.failed = [this](std::uint64_t generation, std::exception_ptr error) {
        QMetaObject::invokeMethod(
            this, [this, generation, error] { fail(generation, error); }, Qt::QueuedConnection);
    };
    video_ = std::make_unique<PlayerVideoWorker>(std::move(video));
    PlayerAudioWorker::Callbacks audio;
    audio.playedOut = [this](std::uint64_t generation) {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_ && rate_ > 0) finishItem();
            },
            Qt::QueuedConnection);
    };
    audio.failed = video.failed;
    audio_ = std::make_unique<PlayerAudioWorker>(std::move(audio));
}

Player::~Player() {
    ticker_.stop();
    // The workers go first: after this no callback can post to us any more.
    video_.reset();
    audio_.reset();
}

void Player::replaceCurrentItem(std::shared_ptr<const PlayerItem> item) {
    stopRun();
    item_ = std::move(item);
    shown_.reset();
    itemGeneration_ = generation_ + 1;
    error_ = nullptr;
    setStatus(Status::unknown);
    prepareOutput();
    if (!item_) {
        ++generation_;
        position_ = lastClock_ = MediaTime::zero();
        return;
    }
    startRun(MediaTime::zero());
    if (!item_->hasVideo()) {
        std::uint64_t generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation >= itemGeneration_ && status_ == Status::unknown) setStatus(Status::readyToPlay);
            },
            Qt::QueuedConnection);
    }
    reportTime(MediaTime::zero(), true);
}

void Player::play() { setRate(1); }

void Player::pause() { setRate(0); }

void Player::setRate(double rate) {
    if (!std::isfinite(rate) || rate < 0 || rate == rate_) return;
    if (rate > 0 && (!item_ || status_ == Status::failed)) return;
    MediaTime now = currentTime();
    rate_ = rate;
    if (rate == 0) {
        stopRun();
        position_ = lastClock_ = now;
    } else {
        startRun(now);
    }
    emit rateChanged(rate_);
    reportTime(now, true);
}

void Player::setMuted(bool muted) {
    muted_ = muted;
    audio_->setMuted(muted);
}

void Player::setKeepsOutputReady(bool ready) {
    keepsOutputReady_ = ready;
    prepareOutput();
}

void Player::prepareOutput() {
    if (keepsOutputReady_ && item_ && item_->hasAudio())
        audio_->prepare(item_);
    else
        audio_->release();
}

MediaTime Player::currentTime() const { return rate_ > 0 && item_ ? clockNow() : position_; }

void Player::seek(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter) {
    if (!item_ || status_ == Status::failed || !time.isNumeric()) return;
    if (!isUsableTolerance(toleranceBefore) || !isUsableTolerance(toleranceAfter)) return;
    MediaTime target = snap(time, toleranceBefore, toleranceAfter);
    startRun(target);
    reportTime(target, true);
}

int Player::addPeriodicTimeObserver(MediaTime interval, QObject* context, TimeObserver observer) {
    if (!interval.isNumeric() || !(interval > MediaTime::zero()))
        throw std::invalid_argument("a time observer needs a positive interval");
    int token = nextToken_++;
    observers_.push_back({token, interval, context, std::move(observer), multipleAfter(currentTime(), interval)});
    return token;
}

void Player::removeTimeObserver(int token) {
    std::erase_if(observers_, [token](const Observer& observer) { return observer.token == token; });
}

void Player::startRun(MediaTime from) {
    ++generation_;
    position_ = lastClock_ = from;
    runHostStart_ = HostClock::nowNanoseconds();
    clockSource_ = item_->hasAudio() ? ClockSource::audio : ClockSource::host;
    bool playing = rate_ > 0;
    if (playing && clockSource_ == ClockSource::audio)
        audio_->start({generation_, item_, from, rate_});
    else
        audio_->stop();
    if (item_->hasVideo())
        video_->start({{generation_, item_, from, rate_}, playing});
    else
        video_->stop();
    if (playing)
        ticker_.start();
    else
        ticker_.stop();
}

void Player::stopRun() {
    ++generation_;
    audio_->stop();
    video_->stop();
    ticker_.stop();
}

MediaTime Player::clockNow() const {
    std::optional<MediaTime> heard;
    if (clockSource_ == ClockSource::audio) heard = audio_->heardTime(generation_);
    if (!heard) { // no sound, or no output took it
        std::int64_t elapsed = HostClock::nowNanoseconds() - runHostStart_;
        heard = position_ + MediaTime::fromNanoseconds(std::llround(double(elapsed) * rate_));
    }
    // Never back while playing on, never past the end.
    lastClock_ = min(max(*heard, lastClock_), item_->playableDuration());
    return lastClock_;
}

void Player::tick() {
    if (rate_ == 0 || !item_) {
        ticker_.stop();
        return;
    }
    MediaTime now = clockNow();
    deliverDue(now);
    reportTime(now, false);
    if (rate_ > 0 && now >= item_->playableDuration()) finishItem();
}

void Player::deliverDue(MediaTime clock) {
    std::optional<PlayerVideoWorker::Frame> frame = video_->takeDue(generation_, clock);
    if (!frame) return;
    shown_ = Shown{frame->image, frame->time};
    if (sink_) sink_(frame->image, frame->time);
    emit pictureShown(frame->time);
}

void Player::setPictureArea(QSize area) {
    if (area == pictureArea_) return;
    pictureArea_ = area;
    video_->setPictureArea(area);
    // Playing, the next pictures come at the new size; paused, the one shown would stay at the old one.
    if (rate_ == 0 && item_ && item_->hasVideo() && status_ != Status::failed) startRun(position_);
}

void Player::setFrameSink(FrameSink sink) {
    sink_ = std::move(sink);
    if (sink_ && shown_) {
        // Copies first: the sink may set another sink, or seek.
        Shown shown = *shown_;
        FrameSink current = sink_;
        current(shown.image, shown.time);
    }
}

void Player::reportTime(MediaTime time, bool jumped) {
    // An observer may add or remove observers: go by token over a snapshot.
    std::vector<int> tokens;
    for (const Observer& observer : observers_) tokens.push_back(observer.token);
    for (int token : tokens) {
        auto found = std::find_if(observers_.begin(), observers_.end(),
                                  [token](const Observer& observer) { return observer.token == token; });
        if (found == observers_.end()) continue;
        if (!found->context) {
            observers_.erase(found);
            continue;
        }
        if (!jumped && time < found->next) continue;
        found->next = multipleAfter(time, found->interval);
        TimeObserver callback = found->callback;
        callback(time);
    }
}

void Player::finishItem() {
    MediaTime end = item_->playableDuration();
    deliverDue(end);
    stopRun();
    position_ = lastClock_ = end;
    rate_ = 0;
    reportTime(end, true);
    emit rateChanged(0);
    emit didPlayToEndTime();
}

void Player::fail(std::uint64_t generation, std::exception_ptr error) {
    if (generation < itemGeneration_ || status_ == Status::failed) return;
    position_ = currentTime();
    stopRun();
    error_ = std::move(error);
    bool wasPlaying = rate_ > 0;
    rate_ = 0;
    setStatus(Status::failed);
    if (wasPlaying) emit rateChanged(0);
}

void Player::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    emit statusChanged(status_);
}

MediaTime Player::snap(MediaTime time, MediaTime before, MediaTime after) const {
    MediaTime end = item_->playableDuration();
    time = min(max(time, MediaTime::zero()), end);
    MediaTime step = item_->effectiveFrameDuration();
    MediaTime boundary = step.multipliedBy(std::llround(time.seconds() / step.seconds()), 1);
    double offset = boundary.seconds() - time.seconds();
    bool allowed = offset < 0 ? -offset <= before.seconds() : offset <= after.seconds();
    return allowed && boundary <= end ? boundary : time;
}

} // namespace Platform
