#pragma once

// Brings an audio file into the project for the voice row or the music row, by the same rules as
// AddedSourceImporter (type, pictures' size, measured length, free-space floor, verified copy beside the recording,
// clean-up on failure). Blocks: run it off the main thread.

#include "Editor/Media/AddedSourceImporter.h"

namespace Editor::AudioSourceImporter {

inline constexpr const auto& acceptedExtensions = ProjectSourceFiles::audioExtensions;

struct Imported {
    TimelineAudioSource source;
    double duration = 0; // seconds
};

// The end of the first audio track in seconds, when it lasts more than 0.05 s. Throws AddClipError::oversizeMovie(name,
// …) for a video track larger than Platform::FrameSizeLimit takes, AddClipError(unreadableAudio, name) otherwise.
double audioDuration(const std::filesystem::path& file, const std::string& name);

// Throws AddClipError: unsupportedAudioType, oversizeMovie (a picture it carries), unreadableAudio, notEnoughSpace,
// copyFailed.
Imported importAudio(const std::filesystem::path& from, const std::string& displayName,
                     const std::filesystem::path& primary, std::int64_t diskFloorBytes,
                     const AddedSourceImporter::Environment& environment = {});

} // namespace Editor::AudioSourceImporter
