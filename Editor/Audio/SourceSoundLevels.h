#pragma once

// The level envelope of one source's sound, behind every waveform the timeline draws: the voice (microphone)
// levels, the levels of the rest of the sound, optionally the cleaned voice's, and the source time they cover. With
// n buckets, bucket i covers the source times from i × duration / n up to (i + 1) × duration / n. Levels are linear
// amplitudes from 0 to 1.
//
// A plain value: nothing here reads a file or changes it; safe to copy between threads. `height` is asked for every
// bar of every visible clip, so its work is proportional to the buckets under the bar, never the whole series.

#include "Editor/Timeline/TimelineClip.h"

#include <optional>
#include <vector>

namespace Editor {

struct SourceSoundLevels {
    // The factors a clip's sound settings apply to the two series.
    struct Gains {
        double voice = 1;
        double other = 1;
        bool cleaned = false; // draw the cleaned voice instead of `voice` once it is loaded

        Gains() = default;
        Gains(double voice, double other, bool cleaned) : voice(voice), other(other), cleaned(cleaned) {}
        // From a clip's sound; `isRecording` when the clip's source is a recording rather than a plain file, whose
        // whole sound follows the clip's system-audio volume and mute.
        Gains(const TimelineRecordingSound& sound, bool isRecording);

        // Full scale with the same choice of voice series: a muted clip's waveform keeps its shape.
        Gains unsilenced() const { return {1, 1, cleaned}; }

        bool operator==(const Gains&) const = default;
    };

    std::vector<double> voice;
    std::vector<double> other;
    std::optional<std::vector<double>> cleanedVoice;
    double duration = 0; // seconds of source time

    bool isEmpty() const { return voice.empty() && other.empty(); }

    // Voice and other together at one bucket, capped at 1.
    double level(long index, const Gains& gains) const;
    // The height, 0…1 of the lane, of the bar over a span of source time (either order). A time that is not a
    // number draws no bar.
    double height(double fromSourceTime, double toSourceTime, const Gains& gains) const;

    // A level as a bar height: linear in decibels from −50 dB (no bar) to −6 dB (a full bar).
    static double waveformHeight(double level);

    bool operator==(const SourceSoundLevels&) const = default;
};

} // namespace Editor
