#pragma once

// The sound half of a Player: on its own thread, renders the current item's mixed sound from a position at the
// player's rate and feeds it to one output stream per run, and tells the player how far the listener has heard.
//
// A run is one stretch of steady playing (from a position, at a rate) under a generation number the player gives.
// Starting or stopping a run interrupts the one before at once, even in the middle of a blocked write; its buffered
// sound is dropped, so nothing of an old run is heard after the call returns plus the output's own latency.
//
// Each run plays through a stream of its own, but the last run's stream stays connected, silent, until the next
// run's is open or the player has been idle for `keepOutputSeconds`. A sound server whose output loses its last
// stream falls back to its idle pace (a null output renders two-second blocks); a stream that arrives then waits
// out that block, so every play would start with its sound, and the pictures held on the first, up to two seconds
// late. For the same reason a player that expects to play soon (an editor with its project open) may have the
// output held ready: `prepare` opens a silent stream and the item's renderer ahead of the first run, and the stream
// stays until `release`, however long the player idles.
//
// Threads: every public member is for the player's thread (the main thread); none blocks for more than a mutex
// and the sound connection's lock. The callbacks run on the worker thread or on the sound event thread: they
// must not block (the player posts them to its own thread).

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/player/PlayerItem.h"
#include "Platform/media/player/PlayerRun.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Platform {

class AudioOutputStream;
class AudioRenderer;

class PlayerAudioWorker {
public:
    struct Callbacks {
        // Every sample of the run up to the item's end has been heard.
        std::function<void(std::uint64_t generation)> playedOut;
        // The item's sound could not be rendered.
        PlayerRun::Failed failed;
    };

    explicit PlayerAudioWorker(Callbacks callbacks);
    // Stops the run and joins the thread.
    ~PlayerAudioWorker();
    PlayerAudioWorker(const PlayerAudioWorker&) = delete;
    PlayerAudioWorker& operator=(const PlayerAudioWorker&) = delete;

    void start(PlayerRun run);
    void stop();
    // Holds the output ready for `item`: opens a stream (silent: nothing is written to it) unless one is open, and
    // builds the item's renderer, on the worker thread; a run started meanwhile does both itself. The stream stays
    // open between runs until `release`. An output that cannot be opened is not an error here (the run tries
    // again).
    void prepare(std::shared_ptr<const PlayerItem> item);
    // Lets the held stream go once the player has been idle for `keepOutputSeconds`, as after any run.
    void release();
    // Silences the output from its next buffer on (within `bufferMilliseconds`), keeping the run and its clock.
    // Any thread.
    void setMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }

    // The item time heard now in the run `generation`: its start until its sound begins to play; none when that
    // run is not the current one or no sound output could be opened for it (the player then goes on without).
    std::optional<MediaTime> heardTime(std::uint64_t generation) const;

    // How long a new run's output buffers before it starts to play, and how far the rendering may fall behind for
    // a moment (a busy machine) before the output runs dry. Pictures do not wait for it: a seek shows its picture
    // at once, and the sound follows this much later.
    static constexpr int bufferMilliseconds = 120;
    // How long the last run's stream is kept open after the player stopped playing.
    static constexpr int keepOutputSeconds = 5;

private:
    struct Output;
    void loop();
    void play(const PlayerRun& run);
    void useItem(const std::shared_ptr<const PlayerItem>& item);
    void openIdleOutput();
    bool superseded(std::uint64_t generation) const;
    void writeAll(AudioOutputStream& stream, const std::vector<float>& samples);

    Callbacks callbacks_;
    std::atomic<bool> muted_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<PlayerRun> pending_;            // guarded by mutex_
    std::shared_ptr<const PlayerItem> preparing_; // guarded by mutex_: the item to get ready for, if any
    bool holdsOutput_ = false;                    // guarded by mutex_
    bool quit_ = false;                           // guarded by mutex_
    std::shared_ptr<Output> current_;             // guarded by mutex_: the run now playing, none when stopped
    // The worker thread's own: the item being rendered and its renderer, kept from run to run.
    std::shared_ptr<const PlayerItem> item_;
    std::unique_ptr<AudioRenderer> renderer_;
    std::shared_ptr<AudioOutputStream> lastStream_; // the last run's or the prepared one, kept open between runs
    std::vector<float> silence_;                    // what a muted run writes, grown once rather than made per buffer
    std::thread thread_;
};

} // namespace Platform
