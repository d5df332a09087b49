#pragma once

// Builders shared by the caption and transcript suites.

#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "TimelineTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace CaptionTest {

using namespace Editor;

inline TimelineTranscript transcript(std::vector<TimelineCaptionWord> words, std::string source = "primary",
                                     TimelineTranscriptTrack track = TimelineTranscriptTrack::mic) {
    return {std::move(source), track, "en-US", std::move(words)};
}

inline TimelineEditSnapshot snapshotWith(std::vector<TimelineTranscript> transcripts,
                                         std::vector<TimelineClip> clips = {}) {
    TimelineEditSnapshot snapshot;
    snapshot.captions = TimelineCaptions{true, TimelineCaptionStyle::box, std::move(transcripts)};
    if (!clips.empty()) snapshot.clipList = SharedList<TimelineClip>(TimelineTest::numberedClips(std::move(clips)));
    return snapshot;
}

// Words of the given numbers of letters, each `length` seconds long, one every `step` seconds from 0.
inline std::vector<TimelineCaptionWord> evenWords(const std::vector<int>& letters, double step = 0.4,
                                                  double length = 0.3) {
    std::vector<TimelineCaptionWord> words;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        double start = std::round(double(i) * step * 1000) / 1000;
        words.push_back({start, start + length, std::string(std::size_t(letters[i]), 'w')});
    }
    return words;
}

} // namespace CaptionTest
