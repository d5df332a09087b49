#pragma once

// The range algebra of the video row: where each clip lands on the output timeline, which clip and which source
// time play at an output time, and the edits that split, cut, trim, re-speed, delete and move clips.
//
// The clips of a list play one after another from output time 0, in list order. A clip's rate is its speed but
// never below 0.05; its output length is max(end − start, 0) ÷ rate. Every edit takes the list as a value and
// returns the new list, or nothing when it is refused or would change nothing; callers decide what a refusal
// means to the user. Times are seconds.

#include "Editor/Timeline/TimelineClip.h"

#include <QUuid>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

struct TimelinePlacedClip {
    TimelineClip clip;
    double outputStart = 0;
    double outputEnd = 0;

    bool operator==(const TimelinePlacedClip&) const = default;
};

namespace TimelineClipSpeed {

inline constexpr std::array<double, 5> values{1.0, 1.25, 1.5, 1.75, 2.0};

// The nearest step, a tie going to the smaller one; a value that is not finite gives 1.
double normalized(double speed);
// "1x", "1.25x", "1.5x", "1.75x", "2x" for the step nearest the speed.
std::string label(double speed);

} // namespace TimelineClipSpeed

namespace TimelineClipList {

// The smallest rate any length or time conversion uses.
inline constexpr double minimumRate = 0.05;

double rate(const TimelineClip& clip);
double outputLength(const TimelineClip& clip);

std::vector<TimelinePlacedClip> placed(const std::vector<TimelineClip>& clips);
double outputDuration(const std::vector<TimelineClip>& clips);
// The clip playing at an output time; a time on a boundary belongs to the later clip, and a time outside every
// clip gives the last clip. Nothing only for an empty list.
std::optional<std::size_t> index(double outputTime, const std::vector<TimelineClip>& clips);
// The source time inside clip `clipIndex` (which must be a valid index) at an output time, held to the clip.
double sourceTime(double outputTime, std::size_t clipIndex, const std::vector<TimelineClip>& clips);

// Cuts the clip under the time in two; each piece must keep at least 0.05 s of output. The left piece keeps the
// id, the right one gets a fresh id.
std::optional<std::vector<TimelineClip>> split(const std::vector<TimelineClip>& clips, double outputTime);
// Cuts an output range (ends in either order, more than 0.001 s long) out of the clips. Refused when it would
// leave nothing or change nothing.
std::optional<std::vector<TimelineClip>> deleteOutputRange(const std::vector<TimelineClip>& clips, double from,
                                                           double to);
// Moves one edge of a clip inward to an output time (a time outside the clip is held at its edge), leaving at least
// 0.05 s of output; refused for a time that is not a number, and unless the clip changes by more than 0.001 s.
std::optional<std::vector<TimelineClip>> trim(const std::vector<TimelineClip>& clips, const QUuid& id, bool leadingEdge,
                                              double outputTime);
// Sets a clip's speed to the step nearest `speed`; refused when the clip already plays at that step.
std::optional<std::vector<TimelineClip>> setSpeed(const std::vector<TimelineClip>& clips, const QUuid& id,
                                                  double speed);
// Refused for the only clip, or an unknown id.
std::optional<std::vector<TimelineClip>> deleteClip(const std::vector<TimelineClip>& clips, const QUuid& id);
// Moves a clip to an index, held within the list; refused when it stays where it is.
std::optional<std::vector<TimelineClip>> move(const std::vector<TimelineClip>& clips, const QUuid& id, int64_t toIndex);

} // namespace TimelineClipList

} // namespace Editor
