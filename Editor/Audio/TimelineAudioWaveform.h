#pragma once

// The levels the timeline draws under a clip: one peak per bar, each in 0 … 1, in time order.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Editor {

struct TimelineAudioWaveform {
    std::vector<double> samples;
    // False when part of the sound could not be read (a packet that did not decode, a read error): the levels show
    // what was read and silence for the rest, to be drawn but never kept as the file's.
    bool whole = true;

    static const TimelineAudioWaveform& none();
    // Nothing, from a reading that failed (a track no decoder here reads, a file that would not open): not whole, so
    // that it is never kept as the file's silence.
    static TimelineAudioWaveform unread();
    // Each level held within 0 … 1 (NaN as 0).
    static TimelineAudioWaveform available(std::vector<double> samples);

    bool operator==(const TimelineAudioWaveform&) const = default;
};

// Files sound into bars, each keeping the loudest frame it received. A run that ends after the total (or any run
// when the total is unknown) is spread to its own end, so nothing lands beyond the last bar.
class TimelineWaveformAccumulator {
public:
    explicit TimelineWaveformAccumulator(int binCount);

    // `samples` holds interleaved frames of `channelCount` channels; the first lies at frame `frameOffset` of the
    // file, which has `totalFrames` (0 when unknown). A frame's level is the mean of its channels' magnitudes.
    void addInterleavedSamples(const float* samples, std::size_t count, int channelCount, std::int64_t frameOffset,
                               std::int64_t totalFrames);
    std::vector<double> samples() const;

private:
    std::vector<float> bins_;
};

} // namespace Editor
