#pragma once

// Measuring a source's sound for the timeline's waveforms: the source named by a source key is resolved against
// the timeline, its audio tracks are sorted into voice and other sound, and each group is read into levels of 100
// buckets per second (WaveformSamples::bucketCount). The cleaned voice of a source is read to line up bucket for
// bucket with its voice levels. `load` keeps what it read in the user's cache (SoundLevelCache) and reads it back
// from there while the file stays as it was; nothing else is kept between calls.
//
// `resolve` is pure and cheap, for the main thread; `read` and `readCleanedVoice` block on the media and belong on a
// background thread, where `load` and `loadCleanedVoice` run them. Each reading ends early, with none, once its `stop`
// is requested (the window that asked has closed): it gives nothing cut short, and keeps nothing in the cache.

#include "Editor/Audio/SourceSoundLevels.h"
#include "Editor/Timeline/TimelineSources.h"

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Editor::SoundLevelLoading {

// The media a source key names, and how its tracks are sorted.
struct Source {
    enum class Kind {
        recording,   // one-channel tracks are voice, the rest other sound
        plainFile,   // the first track is voice, the rest other sound
        audioSource, // all tracks together are voice
    };

    std::filesystem::path file;
    Kind kind = Kind::recording;
    std::optional<double> duration; // known for the recording; an added source's file is measured when it is read
    std::string displayName;

    bool operator==(const Source&) const = default;
};

// "primary" is the recording (of `recordingDuration` seconds); then the first added video source, then the first
// audio source, with the key as its id. None for any other key or a source whose file name cannot be formed.
std::optional<Source> resolve(const std::filesystem::path& screenVideo, double recordingDuration,
                              const std::vector<TimelineSource>& sources,
                              const std::vector<TimelineAudioSource>& audioSources, const std::string& key);

// The source's levels. None when an added source's file does not measure or a length is not a finite number. A
// file without audio tracks gives both lists empty; sound that could be read only in part gives what was read and
// silence for the rest. Blocks.
std::optional<SourceSoundLevels> read(const Source& source, std::stop_token stop = {});

// The levels of the key's cleaned voice (`<stem>.source-<key>.voice-clean.m4a`), all its tracks together, in as
// many buckets as `matching.voice` over `matching.duration`. None when `matching.voice` is empty, the file is
// missing, or it gives no levels. Any existing file is measured, usable or not. Blocks.
std::optional<std::vector<double>> readCleanedVoice(const std::filesystem::path& screenVideo, const std::string& key,
                                                    const SourceSoundLevels& matching, std::stop_token stop = {});

// The two above on a background thread of lowered priority; the caller only awaits. `load` answers from the cache
// when it holds the source's file as it is now, and keeps a fresh reading there (not one without any level: a file
// not yet readable is read again next time; nor one of sound read only in part, or with a track that could not be
// read at all, whose fault may pass). A reading stopped before it begins does not begin.
QCoro::Task<std::optional<SourceSoundLevels>> load(Source source, std::stop_token stop = {});
QCoro::Task<std::optional<std::vector<double>>> loadCleanedVoice(std::filesystem::path screenVideo, std::string key,
                                                                 SourceSoundLevels matching, std::stop_token stop = {});

// A step every `load` takes on its pool thread before it reads (none by default), so that a test can hold a reading
// back and see what shows meanwhile. Set it while no load runs.
void setReadGate(std::function<void()> gate);

} // namespace Editor::SoundLevelLoading
