#pragma once

// Voiceover takes as the editor plans, commits and recovers them.
//
// A take is planned before it records: a fresh source id, the next "Voiceover N" name, its start on the timeline,
// the two files it will leave beside the recording (`<stem>.source-<id>.m4a` for its sound and
// `<stem>.source-<id>.take.json` for its marker) and the marker's bytes. The recorder writes the marker, then the
// sound; the editor commits the take as one undoable edit and deletes the marker only once the project is saved
// with the take in it. A marker still there when a project opens is a take that was never saved.
//
// Pure functions of their arguments, except that choosing a source id looks for an existing sound file and
// `takeMarkers` lists a folder; `removeMarkersOnceSaved` waits for a save on the caller's thread.

#include "Editor/Timeline/TimelineEditSnapshot.h"

#include <QCoroTask>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

// One planned take, held by the voiceover panel while it records and handed back to commit it.
struct VoiceoverTakePlan {
    std::string sourceID; // 8 lower-case hexadecimal digits
    std::string name;
    double start = 0; // output seconds, 0 or more
    std::filesystem::path fileURL;
    std::filesystem::path markerURL;
    std::string markerData; // written unchanged by the recorder

    bool operator==(const VoiceoverTakePlan&) const = default;
};

// What reopening a project did with the takes that were never saved, in marker order.
struct VoiceoverRecovery {
    std::vector<QUuid> recoveredClipIDs;
    std::vector<std::string> messages;
    std::vector<std::filesystem::path> markersToRemove; // only after the project has been saved

    bool operator==(const VoiceoverRecovery&) const = default;
};

namespace VoiceoverTakes {

inline constexpr std::string_view namePrefix = "Voiceover ";
// The name of a take whose marker cannot be read.
inline constexpr std::string_view unnamedTake = "A voiceover";

// "Voiceover " and one more than the highest number among the voiceover sources' names (added audio files never
// count). Never below 1, and the highest 64-bit number is followed by itself rather than by an overflow.
std::string nextName(const TimelineEditSnapshot& snapshot);

// A candidate id: the first 8 hexadecimal digits of a new random UUID, lower-case.
std::string randomSourceID();
// A drawn id that no source of the snapshot, audio or video, uses and whose take sound file does not exist
// (a link there counts as existing). `draw` is asked until one fits.
std::string freshSourceID(const TimelineEditSnapshot& snapshot, const std::filesystem::path& primary,
                          const std::function<std::string()>& draw = randomSourceID);

// The take sound file of a source id beside the recording; nothing for an id that cannot name a file.
std::optional<std::filesystem::path> soundFile(const std::filesystem::path& primary, const std::string& sourceID);

// The plan of a take at output time `time` (a negative time or NaN starts at 0). Throws the marker encoder's
// Platform::JsonError for an infinite time, and Platform::FileError(EINVAL) for a recording whose name cannot
// carry companions. Creates no file.
VoiceoverTakePlan plan(const TimelineEditSnapshot& snapshot, const std::filesystem::path& primary, double time,
                       const std::function<std::string()>& draw = randomSourceID);

// "Recovered <name> from an interrupted recording." and the text of a take that left nothing to recover.
std::string recoveredMessage(const std::string& name);
std::string givenUpMessage(const std::string& name);

// Whether a new take inherits voice clean-up: the last voiceover source other than `sourceID` with a clip on the
// voice row decides, by having voice clean-up on for one of those clips. A take follows the take before it.
bool inheritsVoiceCleanup(const TimelineEditSnapshot& snapshot, const std::string& sourceID);

// Waits for `save`; only when it reports success are the markers deleted (a marker that cannot be deleted is left).
// Returns what the save reported. A take whose marker is deleted before its save lands would be lost to the next
// opening if the save then failed.
QCoro::Task<bool> removeMarkersOnceSaved(std::function<QCoro::Task<bool>()> save,
                                         std::vector<std::filesystem::path> markers);

} // namespace VoiceoverTakes
} // namespace Editor
