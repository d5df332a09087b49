#pragma once

// Brings a video file, or another recording of the library with its facecam movie and pointer track, into the
// project: checks the type and the pictures' size, proves the file plays and measures it, checks that the project's
// volume keeps its free-space floor, copies everything beside the recording under a new source id and verifies the copy
// before it takes its final name. Nothing in the timeline changes here: the caller turns the result into an edit.
//
// A copy is written under an in-progress name (ProjectSourceFiles::copyInProgress: `<name>.incomplete.<ext>`), held
// locked (flock) for as long as the copy runs, and then moved to its final name without ever replacing a file that
// has it. When any step after the checks fails, every file the import placed (in-progress or final) is removed and the
// step's error passes on. A copy cut off with its process (a kill, a crash) leaves its in-progress file unlocked: the
// next start removes it (`removeKilledCopies`).
//
// Every function blocks on the disk and on reading media: run them off the main thread. No state is kept.

#include "Editor/Media/AddClipError.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/TimelineSources.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Editor::AddedSourceImporter {

inline constexpr const auto& acceptedExtensions = ProjectSourceFiles::videoExtensions;

struct Imported {
    TimelineSource source;
    double duration = 0; // seconds, measured before the copy
    std::optional<std::filesystem::path> cursorURL;
};

// Free bytes of the volume holding `folder`; none when it cannot be told.
std::optional<std::int64_t> freeBytes(const std::filesystem::path& folder);
// The file's size; 0 when it cannot be told.
std::int64_t fileSize(const std::filesystem::path& file);
// 8 lower-case hexadecimal digits from a new random UUID.
std::string newSourceID();

// What an import reaches outside itself; tests replace parts of it.
struct Environment {
    std::function<std::optional<std::int64_t>(const std::filesystem::path&)> freeBytes = AddedSourceImporter::freeBytes;
    // Copies a file into the copy in progress, which is there, empty and held.
    std::function<void(const std::filesystem::path&, const std::filesystem::path&)> copyFile;
    std::function<std::string()> makeSourceID = newSourceID;
};

// Media this short or shorter does not count as playable.
inline constexpr double shortestMedia = 0.05;

// The end of the first video track in seconds, for a file that plays and whose video lasts more than 0.05 s.
// Throws AddClipError::oversizeMovie(name, …) for a picture larger than Platform::FrameSizeLimit takes,
// AddClipError(unreadable, name) otherwise.
double playableDuration(const std::filesystem::path& file, const std::string& name);

// Throws AddClipError::oversizeMovie(name, …) when the file holds a picture larger than Platform::FrameSizeLimit
// takes: it would cost gigabytes in every decoded copy the editor and its export hold. Only the container's and the
// codec's headers are read, so a refused picture is never made; a file that does not open passes here, for the
// import's next step to call it unreadable.
void requirePicturesWithinLimit(const std::filesystem::path& file, const std::string& name);

// The lower-cased extension of a file's name, without the dot.
std::string lowerCasedExtension(const std::filesystem::path& file);

// Copies `from` to `to`, a file of the added sources of the recording `primary`, through its in-progress name, runs
// `check` on the copy, then moves it into place. Every name it creates is appended to `placed` (for the caller to
// remove on failure). Throws AddClipError(copyFailed, name, reason), or what `check` throws.
void copy(const std::filesystem::path& from, const std::filesystem::path& primary, const std::filesystem::path& to,
          const std::string& name, std::vector<std::filesystem::path>& placed,
          const std::function<void(const std::filesystem::path&)>& check, const Environment& environment = {});

// Removes every copy in progress in `folder` (ProjectSourceFiles::isCopyInProgress) that no live process holds: what
// copies cut off with their process left. Returns how many it removed. Blocks on the disk; never throws.
int removeKilledCopies(const std::filesystem::path& folder);

// Whether copying `bytesToCopy` onto the volume of `folder` leaves at least `floor` bytes free; true when the
// volume does not say how much it has.
bool keepsFloor(const std::filesystem::path& folder, std::int64_t bytesToCopy, std::int64_t floor,
                const Environment& environment);

// A check for `copy`: the copy must measure, with `measure`, within 0.1 s of `duration`; else
// AddClipError(copyFailed, name, "the copy is incomplete.").
std::function<void(const std::filesystem::path&)>
lengthCheck(std::function<double(const std::filesystem::path&, const std::string&)> measure, double duration,
            std::string name);

// Removes every placed file; failures are ignored.
void removePlaced(const std::vector<std::filesystem::path>& placed);

// Throws AddClipError: unsupportedType, oversizeMovie (the video's or the facecam's), unreadable, notEnoughSpace,
// copyFailed.
Imported importSource(const std::filesystem::path& from, TimelineSource::Kind kind, const std::string& displayName,
                      const std::optional<std::filesystem::path>& facecam, std::optional<std::int64_t> facecamOffsetMs,
                      const std::optional<std::filesystem::path>& cursor, const std::filesystem::path& primary,
                      std::int64_t diskFloorBytes, const Environment& environment = {});

} // namespace Editor::AddedSourceImporter
