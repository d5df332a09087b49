#pragma once

// How far a playback stream has been heard, worked out from the sound server's timing reports rather than from the
// server library's own interpolated stream time.
//
// Why not the library's time: an output that starts late (an idle null output sleeping out its two-second block, a
// sound card waking up) reports the stream as not yet playing, behind a long output latency, yet the library's
// smoother runs its time on at the host's pace from the first report. That time was ahead of what was heard by up to
// the whole start-up delay; capped at what had been written, it then moved only as the writes did, in steps of a
// write, until the real time caught up seconds later. Pictures following it stood, then jumped past ready frames.
//
// Here a report says what the output had taken from the stream and how long that takes to be heard; while the output
// plays, the heard time runs on from the report at the host's pace. It stays where it is while the output does not
// play (before it starts, after it ran dry), never passes what was written and never goes back.

#include <optional>

namespace Platform {

class HeardPosition {
public:
    struct Report {
        double takenSeconds = 0;   // stream seconds the output has taken so far
        double latencySeconds = 0; // how long a sample taken now takes to be heard (the output's own buffer)
        bool playing = false;      // the output takes the stream's samples as it plays (started, not run dry)
        double hostSeconds = 0;    // the host clock when the report was current
    };

    void report(const Report& report) { last_ = report; }

    // The stream seconds heard at host time `hostSeconds`, of `writtenSeconds` written so far; none before the first
    // report.
    std::optional<double> at(double hostSeconds, double writtenSeconds);

private:
    std::optional<Report> last_;
    double heard_ = 0;
};

} // namespace Platform
