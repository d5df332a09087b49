#pragma once

// The range algebra of one audio row (the voice row or the music row).
//
// Unlike the video row, an audio row is not contiguous: each clip sits at its own output `start`, gaps are
// allowed, and clips never overlap. A clip's rate is its speed but never below 0.05; its length is
// max(sourceEnd − sourceStart, 0) ÷ rate; its end is start + length; at output time t inside it the source plays
// sourceStart + (t − start) × rate. A row is normalized when it is sorted by start, no start is negative, and no
// clip starts more than 1e-9 before the end of the one before it. Every edit takes the row as a value and returns
// the changed row, or nothing when it is refused or would change nothing. Sorting is always stable by start.

#include "Editor/Timeline/TimelineSources.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace Editor::TimelineAudioTrack {

using Row = std::vector<TimelineAudioClip>;

double rate(const TimelineAudioClip& clip);
double length(const TimelineAudioClip& clip);
double end(const TimelineAudioClip& clip);

// The clip playing at a time; none in a gap, before the first clip or at or after the last end.
std::optional<std::size_t> index(double time, const Row& row);
// The latest clip end; 0 for an empty row.
double end(const Row& row);

// The row with the clip added (a negative start raised to 0), slid right past every clip it would overlap.
Row placing(TimelineAudioClip clip, const Row& row);
// Sorted, no negative start, overlapping clips pushed right one after another; lengths never change.
Row normalized(const Row& row);

// Cuts the clip under the time in two, each piece at least 0.05 s long; the right piece gets a fresh id.
std::optional<Row> split(const Row& row, double time);
// Empties an output range (more than 0.001 s), leaving a gap; nothing else moves.
std::optional<Row> deleteRange(const Row& row, double from, double to);
// Cuts an output range (more than 0.001 s) out of the row; later clips move left, pieces under 0.05 s are dropped.
std::optional<Row> removeTime(const Row& row, double from, double to);
// The inverse of `removeTime`: puts `length` seconds back at a point, rejoining two pieces that were one clip.
// Refused when a clip plays across the point; a length of 0.0005 s or less, or an empty row, changes nothing.
std::optional<Row> insertTime(const Row& row, double time, double length);

// Per-clip edits; each refuses an unknown id.
std::optional<Row> deleteClip(const Row& row, const QUuid& id);
// Moves one edge inward only, leaving at least 0.05 s; refused for a time that is not a number, and unless it
// moves by more than 0.001 s.
std::optional<Row> trim(const Row& row, const QUuid& id, bool leadingEdge, double time);
// Refused when nothing changes.
std::optional<Row> move(const Row& row, const QUuid& id, double toStart);
// Sets the nearest speed step and normalizes the row; refused when the step is unchanged.
std::optional<Row> setSpeed(const Row& row, const QUuid& id, double speed);
// Volume held within [0, 1]; refused for a change of 0.0001 or less.
std::optional<Row> setVolume(const Row& row, const QUuid& id, double volume);
std::optional<Row> setMuted(const Row& row, const QUuid& id, bool muted);

} // namespace Editor::TimelineAudioTrack
