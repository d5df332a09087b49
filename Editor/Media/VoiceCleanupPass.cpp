#include "Editor/Media/VoiceCleanupPass.h"

#include "Editor/Media/VoiceCleanupError.h"
#include "Platform/audio/AudioError.h"
#include "Platform/audio/VoiceIsolator.h"
#include "Platform/foundation/AudioBuffer.h"
#include "Platform/media/decoding/AudioTrackDecoder.h"
#include "Platform/media/encoding/AudioEncoder.h"
#include "Platform/media/encoding/MediaMuxer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

namespace Editor::VoiceCleanupPass {
namespace {

namespace fs = std::filesystem;

constexpr int bitRate = 128'000;
// How strongly the envelopes must agree before a lag counts as the delay.
constexpr float confidence = 0.3f;

int64_t nearest(double value) { return std::llround(value); } // halves away from zero

// Sums of magnitudes over blocks of about 1 ms; a last, incomplete block is left out.
class Envelope {
public:
    explicit Envelope(int block) : block_(block) {}

    void add(const float* samples, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            sum_ += std::fabs(samples[i]);
            if (++count_ < block_) continue;
            values_.push_back(sum_);
            sum_ = 0;
            count_ = 0;
        }
    }

    const std::vector<float>& values() const { return values_; }

private:
    int block_;
    float sum_ = 0;
    int count_ = 0;
    std::vector<float> values_;
};

// The AAC track being written, gathered into runs of at least a chunk before they reach the encoder: the encoder
// takes a buffer that starts within its priming, or less than 20 ms from where it expects one, as clock jitter and
// moves it, which would shift everything after a short first write.
class TrackWriter {
public:
    TrackWriter(const fs::path& path, int sampleRate)
        : rate_(sampleRate), encoder_({sampleRate, 1, bitRate}), muxer_(path, {Platform::MediaMuxer::Container::m4a}) {
        stream_ = muxer_.addStream(encoder_.streamFormat());
        muxer_.start();
        gathered_.reserve(2 * chunkFrames);
    }

    void append(const float* samples, std::size_t count) {
        gathered_.insert(gathered_.end(), samples, samples + count);
        if (gathered_.size() >= std::size_t(chunkFrames)) flush();
    }

    void appendSilence(int64_t frames) {
        const std::vector<float> zeros(chunkFrames, 0.0f);
        while (frames > 0) {
            auto chunk = std::min<int64_t>(frames, chunkFrames);
            append(zeros.data(), std::size_t(chunk));
            frames -= chunk;
        }
    }

    void finish() {
        flush();
        for (auto& packet : encoder_.finish()) muxer_.write(stream_, std::move(packet));
        muxer_.finish();
    }

private:
    void flush() {
        if (gathered_.empty()) return;
        auto count = int64_t(gathered_.size());
        Platform::MediaTime time(position_, rate_);
        auto buffer = Platform::AudioBuffer::ofFloat(gathered_, 1, rate_, time);
        gathered_.clear();
        for (auto& packet : encoder_.encode(buffer, time)) muxer_.write(stream_, std::move(packet));
        position_ += count;
    }

    int rate_;
    Platform::AudioEncoder encoder_;
    Platform::MediaMuxer muxer_;
    int stream_ = 0;
    int64_t position_ = 0;
    std::vector<float> gathered_;
};

// The decoded track as a queue of samples, read ahead a chunk at a time.
class PendingInput {
public:
    explicit PendingInput(Platform::AudioTrackDecoder decoder) : decoder_(std::move(decoder)) {}

    bool exhausted() const { return exhausted_; }
    std::size_t available() const { return samples_.size() - readPosition_; }

    void fill() {
        while (!exhausted_ && available() < std::size_t(chunkFrames)) {
            auto read = decoder_.read(chunkFrames);
            if (read.empty()) {
                exhausted_ = true;
                break;
            }
            samples_.insert(samples_.end(), read.begin(), read.end());
        }
    }

    // Copies up to `count` samples into `into` and moves past them; returns how many.
    std::size_t take(float* into, std::size_t count) {
        std::size_t n = std::min(count, available());
        std::copy_n(samples_.begin() + std::ptrdiff_t(readPosition_), n, into);
        readPosition_ += n;
        if (readPosition_ > dropAfterSamples) {
            samples_.erase(samples_.begin(), samples_.begin() + std::ptrdiff_t(readPosition_));
            readPosition_ = 0;
        }
        return n;
    }

private:
    Platform::AudioTrackDecoder decoder_;
    std::vector<float> samples_;
    std::size_t readPosition_ = 0;
    bool exhausted_ = false;
};

std::vector<float> centered(const float* values, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += values[i];
    auto mean = float(sum / double(n));
    std::vector<float> result(values, values + n);
    for (auto& value : result) value -= mean;
    return result;
}

float dot(const float* a, const float* b, std::size_t n) {
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

} // namespace

std::optional<int> measureDelay(const std::vector<float>& input, const std::vector<float>& output, int maxLag) {
    std::size_t n = std::min(input.size(), output.size());
    if (maxLag < 1 || 4 * std::size_t(maxLag) >= n) return std::nullopt;
    auto a = centered(input.data(), n);
    auto b = centered(output.data(), n);
    float best = -std::numeric_limits<float>::infinity();
    int bestLag = 0;
    for (int lag = 0; lag <= maxLag; ++lag) {
        std::size_t count = n - std::size_t(lag);
        float r = dot(a.data(), b.data() + lag, count) / float(count);
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    float norm = std::sqrt(dot(a.data(), a.data(), n) * dot(b.data(), b.data(), n)) / float(n);
    if (norm > 0 && best / norm > confidence) return bestLag;
    return std::nullopt;
}

namespace {

Result renderPass(const Input& input, double delaySeconds, const fs::path& to,
                  const std::function<void(double)>& progress, const std::stop_token& stop) {
    const int rate = input.sampleRate;
    Platform::VoiceIsolator isolator(rate);
    PendingInput pending(Platform::AudioTrackDecoder(input.source, input.trackIndex, {rate, 1}, input.trackStart));
    TrackWriter writer(to, rate);

    writer.appendSilence(nearest(rate * std::max(input.trackStart, 0.0)));
    const int64_t trackFrames = std::max<int64_t>(1, nearest(rate * input.trackDuration));
    const int64_t delayFrames = nearest(rate * delaySeconds);
    const int block = std::max(1, rate / 1000);
    const int64_t limit = delayFrames + 2 * trackFrames + int64_t(rate) * 10;

    Envelope inputEnvelope(block);
    Envelope outputEnvelope(block);
    std::vector<float> chunk(chunkFrames);
    std::optional<int64_t> target; // every input sample, once the input has run dry
    int64_t consumed = 0;
    int64_t rendered = 0;
    int64_t written = 0;
    while (rendered <= limit) {
        if (stop.stop_requested()) throw Stopped{};
        pending.fill();
        if (pending.exhausted() && !target) target = consumed + int64_t(pending.available());
        if (target && written >= *target) break;

        std::fill(chunk.begin(), chunk.end(), 0.0f);
        std::size_t n = pending.take(chunk.data(), chunk.size());
        inputEnvelope.add(chunk.data(), n);
        consumed += int64_t(n);
        isolator.process(chunk.data(), chunk.data(), chunk.size());
        outputEnvelope.add(chunk.data(), chunk.size());

        // The pulled frames are output positions rendered … rendered + chunk; the first delayFrames are the
        // isolation's lag and are never written, and nothing past the last input sample is.
        int64_t end = rendered + chunkFrames;
        int64_t from = std::max(rendered, delayFrames);
        int64_t until = target ? std::min(end, delayFrames + *target) : end;
        if (until > from) {
            writer.append(chunk.data() + (from - rendered), std::size_t(until - from));
            written += until - from;
        }
        if (progress) progress(std::min(double(consumed) / double(trackFrames), 1.0));
        rendered = end;
    }
    writer.finish();

    auto lag = measureDelay(inputEnvelope.values(), outputEnvelope.values(), maxLagBlocks);
    return Result{lag ? std::optional<double>(*lag / 1000.0) : std::nullopt};
}

} // namespace

Result render(const Input& input, double delaySeconds, const fs::path& to, const std::function<void(double)>& progress,
              const std::stop_token& stop) {
    try {
        return renderPass(input, delaySeconds, to, progress, stop);
    } catch (const Stopped&) {
        throw;
    } catch (...) {
        rethrowAsCleanupError(to.filename().string());
    }
}

void rethrowAsCleanupError(const std::string& tempName) {
    try {
        throw;
    } catch (const Platform::AudioError& error) {
        if (error.kind() == Platform::AudioError::Kind::processingStopped) {
            throw VoiceCleanupError::failed(tempName,
                                            "the voice isolation stopped (" + std::to_string(error.status()) + ")");
        }
        // The isolation refuses to be set up only at a rate it cannot work at.
        throw VoiceCleanupError::failed(tempName, "unsupported sample rate");
    } catch (const std::bad_alloc&) {
        throw VoiceCleanupError::failed(tempName, "out of memory");
    }
}

} // namespace Editor::VoiceCleanupPass
