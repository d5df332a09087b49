#include "Platform/media/player/PlayerAudioWorker.h"

#include "Platform/audio/AudioError.h"
#include "Platform/audio/AudioOutputStream.h"
#include "Platform/foundation/ThreadPriority.h"
#include "Platform/media/composition/AudioRenderer.h"
#include "Platform/media/composition/AudioTempo.h"

#include <chrono>
#include <cmath>
#include <pthread.h>
#include <utility>

namespace Platform {
namespace {

// About 21 ms of output per write: small enough that a run starts and stops promptly.
constexpr int outputChunkFrames = 1024;
constexpr double unitRateTolerance = 1e-6;

std::int64_t frameAt(MediaTime time) { return std::llround(time.seconds() * AudioRenderer::sampleRate); }

} // namespace

struct PlayerAudioWorker::Output {
    std::uint64_t generation = 0;
    MediaTime from;
    // Item seconds per second heard.
    double rate = 1;
    std::shared_ptr<AudioOutputStream> stream; // none while it is being opened
};

PlayerAudioWorker::PlayerAudioWorker(Callbacks callbacks) : callbacks_(std::move(callbacks)) {
    thread_ = std::thread([this] { loop(); });
    pthread_setname_np(thread_.native_handle(), "player.audio");
}

PlayerAudioWorker::~PlayerAudioWorker() {
    std::shared_ptr<Output> last;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        last = std::move(current_);
    }
    if (last && last->stream) last->stream->interrupt();
    wake_.notify_all();
    thread_.join();
}

void PlayerAudioWorker::start(PlayerRun run) {
    std::shared_ptr<Output> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::move(current_);
        current_ = std::make_shared<Output>(Output{run.generation, run.from, run.rate, nullptr});
        pending_ = std::move(run);
    }
    if (previous && previous->stream) previous->stream->interrupt();
    wake_.notify_all();
}

void PlayerAudioWorker::stop() {
    std::shared_ptr<Output> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::move(current_);
        pending_.reset();
    }
    if (previous && previous->stream) previous->stream->interrupt();
}

void PlayerAudioWorker::prepare(std::shared_ptr<const PlayerItem> item) {
    {
        std::lock_guard lock(mutex_);
        preparing_ = std::move(item);
        holdsOutput_ = true;
    }
    wake_.notify_all();
}

void PlayerAudioWorker::release() {
    {
        std::lock_guard lock(mutex_);
        preparing_.reset();
        holdsOutput_ = false;
    }
    wake_.notify_all();
}

std::optional<MediaTime> PlayerAudioWorker::heardTime(std::uint64_t generation) const {
    std::shared_ptr<Output> output;
    {
        std::lock_guard lock(mutex_);
        if (!current_ || current_->generation != generation) return std::nullopt;
        output = current_;
    }
    std::optional<double> played = output->stream ? output->stream->playedSeconds() : std::nullopt;
    if (!played) return output->from;
    return output->from + MediaTime::fromNanoseconds(std::llround(*played * output->rate * 1e9));
}

bool PlayerAudioWorker::superseded(std::uint64_t generation) const {
    std::lock_guard lock(mutex_);
    return quit_ || pending_ || !current_ || current_->generation != generation;
}

void PlayerAudioWorker::loop() {
    // A write that waits its turn behind busy processes lets the output run dry: the listener hears a gap. Getting
    // ready for an item (its renderer built, for a long timeline a while) keeps no time and runs as ordinary work.
    TimeKeepingPriority priority;
    for (;;) {
        PlayerRun run;
        std::shared_ptr<const PlayerItem> preparing;
        std::shared_ptr<AudioOutputStream> idle; // closed outside the lock
        {
            std::unique_lock lock(mutex_);
            auto called = [this] { return quit_ || pending_.has_value() || preparing_ != nullptr; };
            if (lastStream_ && !holdsOutput_) {
                if (!wake_.wait_for(lock, std::chrono::seconds(keepOutputSeconds), called)) {
                    idle = std::move(lastStream_);
                    continue;
                }
            } else {
                // A release wakes this wait too, so that the held stream's idle time starts counting.
                wake_.wait(lock, [&] { return called() || (lastStream_ && !holdsOutput_); });
                if (!called()) continue;
            }
            if (quit_) return;
            // A run gets everything ready itself.
            preparing = std::exchange(preparing_, nullptr);
            if (pending_) {
                run = std::move(*pending_);
                pending_.reset();
                preparing.reset();
            }
        }
        priority.keepTime(!preparing);
        try {
            if (preparing) {
                useItem(preparing);
                openIdleOutput();
            } else {
                play(run);
            }
        } catch (const AudioError&) {
            if (preparing) continue;
            std::lock_guard lock(mutex_);
            if (current_ && current_->generation == run.generation) current_.reset();
        } catch (...) {
            // Getting ready fails quietly: the run that follows meets the same error and reports it.
            if (!preparing) callbacks_.failed(run.generation, std::current_exception());
        }
    }
}

void PlayerAudioWorker::useItem(const std::shared_ptr<const PlayerItem>& item) {
    if (item == item_ && renderer_) return;
    renderer_.reset();
    item_.reset();
    renderer_ = std::make_unique<AudioRenderer>(item->composition, item->audioMix);
    item_ = item;
}

void PlayerAudioWorker::openIdleOutput() {
    if (lastStream_ && !lastStream_->hasFailed()) return;
    lastStream_.reset();
    // Connected, even with nothing written yet, the stream keeps the output at its playing pace.
    lastStream_ =
        std::make_shared<AudioOutputStream>(AudioRenderer::sampleRate, AudioRenderer::channels, bufferMilliseconds);
}

void PlayerAudioWorker::writeAll(AudioOutputStream& stream, const std::vector<float>& samples) {
    const std::int64_t frames = std::int64_t(samples.size()) / AudioRenderer::channels;
    if (!muted_.load(std::memory_order_relaxed)) {
        stream.write(samples.data(), frames);
        return;
    }
    // Silence still flows, so the output's clock, which the pictures follow, keeps running.
    if (silence_.size() < samples.size()) silence_.resize(samples.size(), 0.0f);
    stream.write(silence_.data(), frames);
}

void PlayerAudioWorker::play(const PlayerRun& run) {
    useItem(run.item);
    bool keepsPitch = item_->audioTimePitchAlgorithm == PlayerItem::AudioTimePitchAlgorithm::spectral;
    bool atUnitRate = std::abs(run.rate - 1) < unitRateTolerance;
    // Without keeping the pitch the output simply plays the samples faster, like a tape.
    int streamRate =
        keepsPitch || atUnitRate ? AudioRenderer::sampleRate : int(std::lround(AudioRenderer::sampleRate * run.rate));
    auto stream = std::make_shared<AudioOutputStream>(streamRate, AudioRenderer::channels, bufferMilliseconds);
    // The previous run's stream goes only now that this one holds the output.
    lastStream_ = stream;
    {
        std::lock_guard lock(mutex_);
        if (!current_ || current_->generation != run.generation) return;
        current_->stream = stream;
        if (!keepsPitch) current_->rate = double(streamRate) / AudioRenderer::sampleRate;
    }
    std::unique_ptr<AudioTempo> tempo;
    if (keepsPitch && !atUnitRate)
        tempo = std::make_unique<AudioTempo>(run.rate, AudioRenderer::sampleRate, AudioRenderer::channels);
    std::int64_t chunk =
        tempo ? std::max<std::int64_t>(1, std::llround(outputChunkFrames * run.rate)) : std::int64_t(outputChunkFrames);
    std::int64_t position = frameAt(run.from);
    std::int64_t end = frameAt(item_->playableDuration());
    std::vector<float> out;
    while (position < end) {
        if (superseded(run.generation)) return;
        auto count = int(std::min(chunk, end - position));
        std::vector<float> samples = renderer_->render(position, count);
        position += count;
        if (!tempo) {
            writeAll(*stream, samples);
            continue;
        }
        tempo->push(samples);
        out.clear();
        tempo->pull(out);
        writeAll(*stream, out);
    }
    if (tempo) {
        tempo->finish();
        out.clear();
        tempo->pull(out);
        writeAll(*stream, out);
    }
    if (superseded(run.generation)) return;
    stream->finish([callback = callbacks_.playedOut, generation = run.generation] { callback(generation); });
}

} // namespace Platform
