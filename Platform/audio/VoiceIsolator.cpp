#include "Platform/audio/VoiceIsolator.h"

#include "Platform/audio/AudioError.h"
#include "Platform/foundation/PlatformLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Platform {
namespace {

// The noise floor: the quietest unit of this many (1.5 s), times the ratio by which steady noise's average unit
// lies above its quietest.
constexpr std::size_t floorUnits = 150;
constexpr double floorRaise = 3.0;
// Where the input is mixed back: from none to all between 3 and 9 dB above the floor, where the suppressor kept
// more than a fifth of the unit (it takes over 7 dB out of noise, babble included, and under 3 dB out of a word);
// and between 15 and 25 dB above the floor whatever the suppressor made of it, since nothing but a voice stands so
// far above the noise (a clean recording then passes whole).
constexpr double mixFromDecibels = 3;
constexpr double mixFullDecibels = 9;
constexpr double keptFromDecibels = -7;
constexpr double keptFullDecibels = -3;
constexpr double clearFromDecibels = 15;
constexpr double clearFullDecibels = 25;
// Below any recorded noise (-100 dBFS): digital silence counts as this quiet, not as minus infinity.
constexpr double silentPower = 1e-10;
// The mix follows a word's onset within a millisecond, and lets go over 40 ms so that the ends of words stay.
constexpr double attackSeconds = 0.001;
constexpr double releaseSeconds = 0.040;

double approachPerSample(double seconds, int rate) { return 1 - std::exp(-1 / (seconds * rate)); }

double meanSquare(const float* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return std::max(sum / double(count), silentPower);
}

// 0 at `from` and below, 1 at `full` and above.
double ramp(double value, double from, double full) { return std::clamp((value - from) / (full - from), 0.0, 1.0); }

// The suppressor's lag, from a burst of noise put through it: the lag at which output and input agree most. The
// library's latency is not a published figure, and at rates it resamples it is not a round number of milliseconds.
int measureSuppressorDelay(int rate) {
    VoiceProcessor processor(VoiceProcessor::Isolation{rate});
    const std::size_t unit = std::size_t(processor.frames());
    std::vector<float> input(unit * 30); // 0.3 s
    std::uint32_t state = 12345;
    for (auto& sample : input) {
        state = state * 1664525u + 1013904223u; // any fixed broadband sound will do
        sample = (float(state >> 8) / 16777216.0f - 0.5f) * 0.5f;
    }
    std::vector<float> output(input);
    for (std::size_t at = 0; at < output.size(); at += unit) processor.isolate(output.data() + at);
    int best = 0;
    double bestSum = -1;
    for (int lag = 0; lag < rate / 50; ++lag) { // well beyond the few milliseconds it has
        double sum = 0;
        for (std::size_t i = 0; i + std::size_t(lag) < input.size(); ++i) sum += double(input[i]) * output[i + lag];
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

int suppressorDelay(int rate) {
    static std::mutex mutex;
    static std::map<int, int> measured;
    std::lock_guard lock(mutex);
    auto found = measured.find(rate);
    if (found == measured.end()) found = measured.emplace(rate, measureSuppressorDelay(rate)).first;
    return found->second;
}

} // namespace

VoiceIsolator::VoiceIsolator(int sampleRate)
    : processor_(VoiceProcessor::Isolation{sampleRate}), highPass_(highPassCornerHz, sampleRate),
      suppressorDelay_(suppressorDelay(sampleRate)), attack_(approachPerSample(attackSeconds, sampleRate)),
      release_(approachPerSample(releaseSeconds, sampleRate)) {
    const auto unit = std::size_t(processor_.frames());
    unit_.reserve(unit);
    dry_.assign(std::size_t(suppressorDelay_), 0.0f);
    // One unit of silence up front: output then never runs short of input, however the input is chunked.
    processed_.assign(unit, 0.0f);
}

bool VoiceIsolator::isAvailable() {
    try {
        VoiceProcessor probe(VoiceProcessor::Isolation{});
        return true;
    } catch (const AudioError& error) {
        qCWarning(platformLog, "voice isolation is unavailable: %s", error.what());
        return false;
    }
}

// One 10 ms unit held back, plus the suppressor's own lag.
double VoiceIsolator::delaySeconds(int rate) {
    if (!supportsRate(rate)) {
        throw AudioError(AudioError::Kind::processingFailed,
                         "voice processing cannot work at " + std::to_string(rate) + " Hz");
    }
    return double(rate / 100 + suppressorDelay(rate)) / rate;
}

int VoiceIsolator::delayFrames() const { return processor_.frames() + suppressorDelay_; }

void VoiceIsolator::process(const float* input, float* output, std::size_t count) {
    const std::size_t unit = std::size_t(processor_.frames());
    for (std::size_t i = 0; i < count; ++i) {
        unit_.push_back(input[i]);
        if (unit_.size() == unit) processUnit();
    }
    std::copy_n(processed_.begin() + std::ptrdiff_t(head_), count, output);
    head_ += count;
    // Drop what was handed out once it outweighs what waits, so the buffer stays a few units long.
    if (head_ > processed_.size() / 2) {
        processed_.erase(processed_.begin(), processed_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
}

void VoiceIsolator::processUnit() {
    const std::size_t unit = unit_.size();
    highPass_.process(unit_.data(), unit);
    wet_ = unit_;
    processor_.isolate(wet_.data());
    dry_.insert(dry_.end(), unit_.begin(), unit_.end());
    unit_.clear();

    double target = mixTarget(dry_.data(), wet_.data(), unit);
    for (std::size_t i = 0; i < unit; ++i) {
        mix_ += (target - mix_) * (target > mix_ ? attack_ : release_);
        processed_.push_back(wet_[i] + float(mix_) * (dry_[i] - wet_[i]));
    }
    dry_.erase(dry_.begin(), dry_.begin() + std::ptrdiff_t(unit));
}

double VoiceIsolator::mixTarget(const float* dry, const float* wet, std::size_t count) {
    double power = meanSquare(dry, count);
    unitPowers_.push_back(power);
    if (unitPowers_.size() > floorUnits) unitPowers_.pop_front();
    double floor = *std::min_element(unitPowers_.begin(), unitPowers_.end()) * floorRaise;
    double above = 10 * std::log10(power / floor);
    double kept = 10 * std::log10(meanSquare(wet, count) / power);
    double speech = ramp(above, mixFromDecibels, mixFullDecibels) * ramp(kept, keptFromDecibels, keptFullDecibels);
    return std::max(speech, ramp(above, clearFromDecibels, clearFullDecibels));
}

} // namespace Platform
