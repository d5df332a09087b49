#pragma once

// Builders and checks shared by the timeline tests.

#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Platform/foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace TimelineTest {

using namespace Editor;

// Lengths in seconds of the recordings that the edit tests cut.
inline constexpr double twentySecondRecording = 20;
inline constexpr double halfMinuteRecording = 30;
inline constexpr double minuteRecording = 60;

// A stable id per number, so tables can name clips: id(1), id(2), …
inline QUuid id(int number) { return QUuid(uint(number), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

inline TimelineClip clip(double start, double end, double speed = 1, int number = 0) {
    TimelineClip result;
    result.id = number ? id(number) : QUuid::createUuid();
    result.start = start;
    result.end = end;
    result.speed = speed;
    return result;
}

// A clip of an added source (none: the recording).
inline TimelineClip sourceClip(double start, double end, std::optional<std::string> source, double speed = 1) {
    TimelineClip result = clip(start, end, speed);
    result.source = std::move(source);
    return result;
}

inline std::vector<TimelineClip> numberedClips(std::vector<TimelineClip> clips) {
    for (std::size_t i = 0; i < clips.size(); ++i) clips[i].id = id(int(i) + 1);
    return clips;
}

inline TimelineZoomRegion zoomRegion(int number, double start, double end, std::optional<std::string> source = {}) {
    TimelineZoomRegion zoom;
    zoom.id = id(number);
    zoom.span = {start, end};
    zoom.source = std::move(source);
    return zoom;
}

inline TimelineAudioClip audioClip(double start, double sourceStart, double sourceEnd, int number, double speed = 1,
                                   std::string source = "take") {
    TimelineAudioClip result;
    result.id = id(number);
    result.source = std::move(source);
    result.start = start;
    result.sourceStart = sourceStart;
    result.sourceEnd = sourceEnd;
    result.speed = speed;
    return result;
}

// Reads a snapshot from JSON text as a stored document would be read.
TimelineEditSnapshot readSnapshot(const std::string& text);

// Ids are unique, and the list's output length is the sum of its clips' lengths.
inline void expectSoundClipList(const std::vector<TimelineClip>& clips) {
    std::set<QUuid> ids;
    double total = 0;
    for (const auto& c : clips) {
        EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id " << c.id.toString().toStdString();
        total += TimelineClipList::outputLength(c);
    }
    EXPECT_NEAR(TimelineClipList::outputDuration(clips), total, 1e-9);
}

// Sorted by start, no negative start, no overlap beyond 1e-9, ids unique.
inline void expectNormalizedRow(const std::vector<TimelineAudioClip>& row) {
    std::set<QUuid> ids;
    for (std::size_t i = 0; i < row.size(); ++i) {
        EXPECT_TRUE(ids.insert(row[i].id).second) << "duplicate id at " << i;
        EXPECT_GE(row[i].start, 0) << "at " << i;
        if (i > 0) {
            EXPECT_GE(row[i].start, TimelineAudioTrack::end(row[i - 1]) - 1e-9) << "overlap at " << i;
        }
    }
    EXPECT_EQ(TimelineAudioTrack::normalized(row), row);
}

} // namespace TimelineTest
