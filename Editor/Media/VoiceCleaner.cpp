#include "Editor/Media/VoiceCleaner.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/Media/VoiceCleanupError.h"
#include "Editor/Media/VoiceCleanupPass.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Project/RecordingAudioTracks.h"
#include "Platform/audio/VoiceIsolator.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/VolumeSpace.h"
#include "Platform/foundation/TextFormat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace Editor {
namespace {

namespace fs = std::filesystem;

constexpr int fallbackSampleRate = 48'000;
// The size estimate of a copy: AAC at 128 kb/s is 16,000 bytes a second, plus room for the file's index.
constexpr int64_t bytesPerSecond = 16'000;
constexpr int64_t indexAllowance = 1'000'000;
// Times a file may claim for its track (about 31 years): beyond them the frame counts would overflow, and no
// recording is that long.
constexpr double longestTime = 1e9;

struct ChosenTrack {
    Platform::AssetTrack track;
    double start = 0;
    double duration = 0;
    double end() const { return start + duration; }
};

ChosenTrack chooseTrack(const fs::path& source, std::optional<int> trackIndex, const std::string& name) {
    auto tracks = RecordingAudioTracks::audioTracks(source);
    int index = trackIndex.value_or(0);
    if (index < 0 || index >= int(tracks.size())) throw VoiceCleanupError::unreadable(name);
    const auto& track = tracks[std::size_t(index)];
    if (!track.timeRange.isValid()) throw VoiceCleanupError::unreadable(name);
    ChosenTrack chosen{track, track.timeRange.start.seconds(), track.timeRange.duration.seconds()};
    // A start that is not a number could place neither the leading silence nor the size estimate.
    if (!std::isfinite(chosen.start) || !std::isfinite(chosen.duration) ||
        !(chosen.duration > VoiceCleaner::shortestTrack) || std::fabs(chosen.start) > longestTime ||
        chosen.duration > longestTime) {
        throw VoiceCleanupError::unreadable(name);
    }
    return chosen;
}

// The track's own rate when the isolation works at it, else the common rate the decoder converts to.
int processingRate(const Platform::AssetTrack& track) {
    int rate = track.sampleRate > 0 ? track.sampleRate : fallbackSampleRate;
    return Platform::VoiceIsolator::supportsRate(rate) ? rate : fallbackSampleRate;
}

void checkSpace(const fs::path& destination, double trackEnd, const std::string& name) {
    auto free = Platform::VolumeSpace::availableBytes(destination.parent_path());
    if (free && !VoiceCleaner::leavesDiskFloor(*free, trackEnd)) {
        throw VoiceCleanupError::notEnoughSpace(name, Platform::fileByteCount(*free));
    }
}

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Replaces the destination in one step: a failed move keeps whatever copy was there.
void publish(const fs::path& temporary, const fs::path& destination) {
    if (std::rename(temporary.c_str(), destination.c_str()) != 0) {
        throw Platform::FileError("move the cleaned copy into place", destination, errno);
    }
    try {
        Platform::syncFolder(destination.parent_path());
    } catch (const Platform::FileError& error) {
        // The copy is in place; a folder that cannot be synced only risks it on a power cut.
        qCWarning(editorLog, "cleaned copy in place but not synced: %s", error.what());
    }
}

void makeCopy(const VoiceCleanupPass::Input& input, const fs::path& temporary, const VoiceCleaner::Progress& progress,
              const std::stop_token& stop) {
    double assumed = VoiceCleaner::assumedDelay(input.sampleRate);
    auto firstProgress = [&](double fraction) {
        if (progress) progress(0.95 * fraction);
    };
    auto first = VoiceCleanupPass::render(input, assumed, temporary, firstProgress, stop);
    if (first.measuredDelay && std::fabs(*first.measuredDelay - assumed) > VoiceCleaner::secondPassThreshold) {
        removeQuietly(temporary);
        auto secondProgress = [&](double fraction) {
            if (progress) progress(0.5 + 0.45 * fraction);
        };
        VoiceCleanupPass::render(input, *first.measuredDelay, temporary, secondProgress, stop);
    }
}

} // namespace

bool VoiceCleaner::leavesDiskFloor(int64_t freeBytes, double trackEnd) {
    // An end too large for the estimate's arithmetic could never fit on any disk.
    double seconds = std::max(trackEnd, 0.0);
    if (!(seconds < 1e12)) return false;
    int64_t estimate = int64_t(seconds * double(bytesPerSecond)) + indexAllowance;
    return freeBytes - estimate >= diskFloorBytes;
}

double VoiceCleaner::assumedDelay(int sampleRate) { return Platform::VoiceIsolator::delaySeconds(sampleRate); }

void VoiceCleaner::clean(const fs::path& source, std::optional<int> trackIndex, const fs::path& destination,
                         const std::string& name, const Progress& progress, std::stop_token stop) {
    if (!Platform::VoiceIsolator::isAvailable()) throw VoiceCleanupError::unavailable();
    ChosenTrack chosen = chooseTrack(source, trackIndex, name);
    VoiceCleanupPass::Input input{source, chosen.track.indexOfKind, chosen.start, chosen.duration,
                                  processingRate(chosen.track)};
    checkSpace(destination, chosen.end(), name);

    fs::path temporary = ProjectSourceFiles::incompletePath(destination);
    removeQuietly(temporary);
    try {
        makeCopy(input, temporary, progress, stop);
        if (!isUsable(temporary, chosen.end())) {
            throw VoiceCleanupError::failed(name, "the cleaned copy came out the wrong length.");
        }
        publish(temporary, destination);
    } catch (const VoiceCleanupPass::Stopped&) {
        removeQuietly(temporary);
        throw Cancelled();
    } catch (const VoiceCleanupError&) {
        removeQuietly(temporary);
        throw;
    } catch (const std::exception& error) {
        removeQuietly(temporary);
        throw VoiceCleanupError::failed(name, error.what());
    }
    if (progress) progress(1.0);
}

bool VoiceCleaner::isUsable(const fs::path& file, double expectedEnd) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
    auto tracks = RecordingAudioTracks::audioTracks(file);
    if (tracks.empty() || !tracks.front().timeRange.isValid()) return false;
    double end = tracks.front().timeRange.end().seconds();
    if (!std::isfinite(end) || !std::isfinite(expectedEnd)) return false;
    // A hair of slack so that an end exactly 0.1 s off passes despite binary rounding.
    return std::fabs(end - expectedEnd) <= endTolerance + 1e-9;
}

std::optional<VoiceCleaner::CleanedTrack> VoiceCleaner::cleanedTrack(const Platform::AssetTrack& sourceTrack,
                                                                     const fs::path& cleaned, const std::string& name,
                                                                     VoiceCleanupMode mode) {
    if (mode == VoiceCleanupMode::off) return std::nullopt;
    double expectedEnd = sourceTrack.timeRange.isValid() ? sourceTrack.timeRange.end().seconds() : 0;
    if (isUsable(cleaned, expectedEnd)) {
        try {
            auto asset = Platform::Asset::open(cleaned);
            if (const auto* track = asset->firstTrack(Platform::AssetTrack::Kind::audio)) {
                return CleanedTrack{asset, *track};
            }
        } catch (const std::exception& error) {
            // Replaced or damaged since it was tested: as unusable.
            qCWarning(editorLog, "cleaned copy %s is unusable: %s", cleaned.c_str(), error.what());
        }
    }
    if (mode == VoiceCleanupMode::required) {
        throw MultiSourceComposition::Failure(MultiSourceComposition::Failure::Kind::voiceNotCleaned, name);
    }
    return std::nullopt;
}

} // namespace Editor
