#pragma once

// Plays interleaved float audio faster or slower without changing its pitch (libavfilter's atempo, chained where
// one stage cannot reach the rate). Push input, pull output; `finish` lets the last of it out.
//
// One thread at a time; blocking only on computation.

#include <memory>
#include <vector>

namespace Platform {

class AudioTempo {
public:
    // `tempo` is input seconds per output second, above 0 and finite. Throws MediaError when the filter cannot be
    // built, std::invalid_argument for a tempo outside that.
    AudioTempo(double tempo, int sampleRate, int channels);
    ~AudioTempo();
    AudioTempo(const AudioTempo&) = delete;
    AudioTempo& operator=(const AudioTempo&) = delete;

    void push(const std::vector<float>& interleaved);
    // No more input.
    void finish();
    // Appends whatever output is ready to `out`; returns the frames appended.
    int pull(std::vector<float>& out);

    // The stages of a tempo, each within what one atempo accepts (0.5 to 100).
    static std::vector<double> stages(double tempo);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
