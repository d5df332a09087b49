#pragma once

// Plays one item at a time: its sound through the sound server and its pictures handed to a frame sink, kept
// together by one clock.
//
// How it works. The player lives on the main thread and keeps only the decisions: the item, the status, the rate
// and where playing started. Two worker threads do the media work: PlayerAudioWorker renders the item's sound and
// feeds it to the sound server, PlayerVideoWorker makes the pictures a few frames ahead into a small queue. Every
// change of what plays (play, pause, a seek, a rate, another item) starts a new run under a new generation number;
// the workers drop everything of older runs, so an old picture or sound can never show up after the change.
//
// The clock is the sound: the item time the listener hears now (the samples the output has played, less its
// latency). An item without sound, or one whose sound finds no output, runs on the host clock instead. While
// playing, a fine timer on the main thread reads the clock, hands the sink the latest picture that is due,
// reports the time to the observers and notices the item's end.
//
// Threads: construct, use and destroy on the main thread; the sink and the observers are called there. Nothing
// here blocks the main thread on media work; the destructor waits for the picture being made to be stopped or
// finished.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/player/PlayerItem.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

class PlayerAudioWorker;
class PlayerVideoWorker;

class Player : public QObject {
    Q_OBJECT

public:
    enum class Status {
        unknown,     // no item, or its first picture is not ready yet
        readyToPlay, // the item's first picture was made (at once for an item without pictures)
        failed,      // the item's pictures or sound could not be made: see error()
    };
    // Called with each picture to show and the item time it belongs to.
    using FrameSink = std::function<void(const QImage& frame, MediaTime time)>;
    using TimeObserver = std::function<void(MediaTime time)>;

    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    // Plays `item` (none: nothing) from its start, at the current rate; status goes back to unknown until the item
    // is ready.
    void replaceCurrentItem(std::shared_ptr<const PlayerItem> item);
    std::shared_ptr<const PlayerItem> currentItem() const { return item_; }

    // Plays at rate 1.
    void play();
    // Stops where the clock is now.
    void pause();
    // 0 pauses; a positive rate plays at that many item seconds per second; anything else is ignored.
    void setRate(double rate);
    double rate() const { return rate_; }
    // Plays the item's sound as silence, or as it is again; the clock and the pictures go on either way.
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    // For a player that is about to be played (an editor's preview): while set, each item with sound gets its
    // sound output opened (silent) and its sound renderer built as it is set, off this thread, and the output is
    // kept open between plays however long the player idles, so that the first play starts at once, as later
    // ones do. Unsetting it, or destroying the player, gives the output back. Off by default: the output then
    // opens as play starts and closes a few seconds after playing stops.
    void setKeepsOutputReady(bool ready);

    // The item time now: where the clock is while playing, else where the player stands.
    MediaTime currentTime() const;
    // Moves to `time` (held within the item) and shows its picture; a time within the tolerances before and after
    // it may be taken instead when that saves work (the nearest frame boundary). Keeps playing if it was.
    // Times that are not numeric, and negative tolerances, are ignored.
    void seek(MediaTime time, MediaTime toleranceBefore = MediaTime::zero(),
              MediaTime toleranceAfter = MediaTime::zero());

    Status status() const { return status_; }
    // Why the item failed; none unless status() is failed.
    std::exception_ptr error() const { return error_; }

    // The size in device pixels at which the pictures are shown (empty: not known): an item whose pictures are
    // composed (an editor's preview) composes them for that size. A change while paused makes the picture where the
    // player stands again, for the new size; while playing, the pictures made from then on have it.
    void setPictureArea(QSize area);
    QSize pictureArea() const { return pictureArea_; }

    // A sink set after the current picture was handed out is handed that picture at once: the picture the player
    // stands on is made once per seek, and a view attached while the player idles would otherwise wait for the
    // next seek or play to show anything.
    void setFrameSink(FrameSink sink);
    // The picture last handed to the sink for the current item, and its item time; none before the first.
    const QImage* shownPicture() const { return shown_ ? &shown_->image : nullptr; }

    // Calls `observer` each time the item time passes a multiple of `interval` while playing, and whenever the
    // time jumps or playing starts or stops. The observer goes with `context`. Returns a token for
    // removeTimeObserver. Throws std::invalid_argument for an interval that is not positive.
    int addPeriodicTimeObserver(MediaTime interval, QObject* context, TimeObserver observer);
    void removeTimeObserver(int token);

signals:
    void statusChanged(Platform::Player::Status status);
    void rateChanged(double rate);
    // Playing reached the item's end; the player has paused there.
    void didPlayToEndTime();
    // A picture was handed to the sink (after the sink was called): after a seek, the seek's own picture.
    void pictureShown(Platform::MediaTime time);

private:
    enum class ClockSource { audio, host };
    struct Observer {
        int token = 0;
        MediaTime interval;
        QPointer<QObject> context;
        TimeObserver callback;
        MediaTime next; // the next multiple of the interval to report while playing
    };

    void startRun(MediaTime from);
    void stopRun();
    MediaTime clockNow() const;
    void tick();
    void deliverDue(MediaTime clock);
    void reportTime(MediaTime time, bool jumped);
    void finishItem();
    void fail(std::uint64_t generation, std::exception_ptr error);
    void setStatus(Status status);
    void prepareOutput();
    MediaTime snap(MediaTime time, MediaTime before, MediaTime after) const;

    std::shared_ptr<const PlayerItem> item_;
    Status status_ = Status::unknown;
    std::exception_ptr error_;
    double rate_ = 0;
    bool muted_ = false;
    bool keepsOutputReady_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t itemGeneration_ = 0; // the generation at which the item was set
    // Where the player stands when not playing, and where the current run started when playing.
    MediaTime position_ = MediaTime::zero();
    ClockSource clockSource_ = ClockSource::host;
    std::int64_t runHostStart_ = 0; // host clock nanoseconds at the run's start
    mutable MediaTime lastClock_ = MediaTime::zero();
    FrameSink sink_;
    QSize pictureArea_;
    struct Shown {
        QImage image;
        MediaTime time;
    };
    std::optional<Shown> shown_;
    std::vector<Observer> observers_;
    int nextToken_ = 1;
    QTimer ticker_;
    std::unique_ptr<PlayerVideoWorker> video_;
    std::unique_ptr<PlayerAudioWorker> audio_;
};

} // namespace Platform
