#include "Platform/audio/VoiceIsolator.h"

#include "Platform/audio/AudioError.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {
// The library's own lag, measured: the suppressor's overlapping analysis windows (6 ms), plus about 1 ms of band
// splitting or resampling above its narrow-band rates.
double libraryDelaySeconds(int rate) { return rate <= 16000 ? 0.006 : 0.007; }
} // namespace

VoiceIsolator::VoiceIsolator(int sampleRate) : processor_(VoiceProcessor::Isolation{sampleRate}) {
    unit_.reserve(std::size_t(processor_.frames()));
    // One unit of silence up front: output then never runs short of input, however the input is chunked.
    processed_.assign(std::size_t(processor_.frames()), 0.0f);
}

bool VoiceIsolator::isAvailable() {
    try {
        VoiceProcessor probe(VoiceProcessor::Isolation{});
        return true;
    } catch (const AudioError&) {
        return false;
    }
}

// One 10 ms unit held back, plus the library's own lag.
double VoiceIsolator::delaySeconds(int rate) { return 0.010 + libraryDelaySeconds(rate); }

int VoiceIsolator::delayFrames() const { return int(std::lround(delaySeconds(processor_.rate()) * processor_.rate())); }

void VoiceIsolator::process(const float* input, float* output, std::size_t count) {
    const std::size_t unit = std::size_t(processor_.frames());
    for (std::size_t i = 0; i < count; ++i) {
        unit_.push_back(input[i]);
        if (unit_.size() < unit) continue;
        processor_.isolate(unit_.data());
        processed_.insert(processed_.end(), unit_.begin(), unit_.end());
        unit_.clear();
    }
    std::copy_n(processed_.begin() + std::ptrdiff_t(head_), count, output);
    head_ += count;
    // Drop what was handed out once it outweighs what waits, so the buffer stays a few units long.
    if (head_ > processed_.size() / 2) {
        processed_.erase(processed_.begin(), processed_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
}

} // namespace Platform
