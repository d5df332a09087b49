#pragma once

// Holding a saved timeline within what its media can play, as it comes in from a document: a document can arrive in
// a bundle from elsewhere, and a clip that claims more than its file holds would otherwise set the length of the
// whole work (an export of hours of black, a music fill of millions of copies, a timeline too long to draw).
//
// - A video clip plays within its source: the recording, or the added source's file. Its start and end are held
//   between 0 and the source's length.
// - An audio clip (voice row or music row) plays within its file: its source start and end are held the same way.
// - An audio clip starts no later than the timeline can reach: walking both rows in order of start from the end of
//   the video, a clip that starts more than an hour (or more than the length so far, when that is longer) past the
//   end of everything before it is brought to that end. The rows are normalized again afterwards.
//
// A number within 1 ms of the one held is left as it was saved (1 ms is the smallest change that counts), and a
// source whose length is not known (a file missing or unreadable) leaves its clips as they are. Pure functions, safe
// from any thread.

#include "Editor/Timeline/TimelineEditSnapshot.h"

#include <map>
#include <string>

namespace Editor::TimelineHeldLengths {

// The lengths, in seconds, of the files a timeline's sources play, by source id.
struct SourceLengths {
    std::map<std::string, double> videos; // added video sources
    std::map<std::string, double> audios; // audio sources of the voice and music rows

    bool operator==(const SourceLengths&) const = default;
};

// Holds the snapshot's clips as above, for a recording `recordingDuration` seconds long (a duration that is not
// above 0 holds no clip of the recording and makes the video's end 0).
void hold(TimelineEditSnapshot& edits, double recordingDuration, const SourceLengths& lengths);

} // namespace Editor::TimelineHeldLengths
