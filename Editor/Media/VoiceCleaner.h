#pragma once

// Makes the cleaned copy of one source's voice, and tells when such a copy may stand in for the source's
// microphone sound.
//
// `clean` decodes one audio track to mono, runs it offline through the voice isolation, cancels the isolation's
// delay and writes AAC (128 kb/s, mono) in an M4A file that starts at the source's time zero and ends where the
// source track ends. The isolation's nominal delay is cancelled first; the delay it actually showed is measured on
// the way, and when the two differ by more than 5 ms the copy is made again with the measured delay. The copy is
// written beside the destination as `<name>.incomplete.m4a`, proven to have the right length, and only then moved
// over the destination in one rename, so the destination holds the previous copy or the new one, never a part.
//
// Every operation here blocks on reading or writing files: call them off the main thread (the job queue runs
// `clean` on a worker, and awaits the others through the pool). Calls for different destinations share nothing.

#include "Platform/media/composition/Asset.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace Editor {

// How a missing or unusable cleaned copy is treated by `cleanedTrack`.
enum class VoiceCleanupMode {
    off,      // no cleaned track is wanted; nothing is looked at
    ifReady,  // the cleaned copy when it is usable; otherwise the caller keeps the uncleaned sound
    required, // the cleaned copy must be usable
};

class VoiceCleaner {
public:
    using Progress = std::function<void(double)>;

    // Thrown by `clean` when its stop token was triggered; nothing is left of the copy being made.
    struct Cancelled : std::exception {
        const char* what() const noexcept override { return "the voice clean-up was stopped"; }
    };

    // The opened cleaned-voice file and its first audio track; keep `asset` while using `track`.
    struct CleanedTrack {
        std::shared_ptr<const Platform::Asset> asset;
        Platform::AssetTrack track;
    };

    // Shortest track that is cleaned, in seconds (a track must be longer).
    static constexpr double shortestTrack = 0.05;
    // How far a copy's end may lie from the source track's end and still be used.
    static constexpr double endTolerance = 0.1;
    // Free space that must remain once the copy is written.
    static constexpr int64_t diskFloorBytes = 2'000'000'000;

    // Writes the cleaned copy of audio track `trackIndex` (among the file's audio tracks; the first when absent)
    // of `source` to `destination`. `name` names the source in errors. `progress` gets 0…1 on the calling thread,
    // after every chunk and once at the end. Throws VoiceCleanupError, or Cancelled when `stop` is triggered.
    static void clean(const std::filesystem::path& source, std::optional<int> trackIndex,
                      const std::filesystem::path& destination, const std::string& name, const Progress& progress,
                      std::stop_token stop = {});

    // Whether `file` exists and its first audio track ends within 0.1 s of `expectedEnd` (seconds). Never throws.
    static bool isUsable(const std::filesystem::path& file, double expectedEnd);

    // The cleaned track to play in place of `sourceTrack`, whose cleaned copy is `cleaned`: nothing in `off` mode,
    // nothing when the copy is unusable in `ifReady` mode; throws MultiSourceComposition::Failure (voiceNotCleaned,
    // naming `name`) when it is unusable in `required` mode.
    static std::optional<CleanedTrack> cleanedTrack(const Platform::AssetTrack& sourceTrack,
                                                    const std::filesystem::path& cleaned, const std::string& name,
                                                    VoiceCleanupMode mode);

    // Whether a copy of a track ending at `trackEnd` seconds (16,000 bytes a second plus 1,000,000) leaves at least
    // the floor of `freeBytes` free.
    static bool leavesDiskFloor(int64_t freeBytes, double trackEnd);

    // The delay the isolation is assumed to have at a rate before it is measured, in seconds.
    static double assumedDelay(int sampleRate);
    // Above this difference between the measured and the assumed delay, the copy is made again.
    static constexpr double secondPassThreshold = 0.005;
};

} // namespace Editor
