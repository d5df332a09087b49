#include "Editor/Media/AudioSourceImporter.h"

#include "Platform/media/composition/Asset.h"

#include <cmath>

namespace Editor::AudioSourceImporter {

namespace fs = std::filesystem;
using namespace AddedSourceImporter;

double audioDuration(const fs::path& file, const std::string& name) {
    try {
        auto asset = Platform::Asset::open(file);
        if (const Platform::AssetTrack* audio = asset->firstTrack(Platform::AssetTrack::Kind::audio)) {
            double length = audio->timeRange.duration.seconds();
            if (std::isfinite(length) && length > shortestMedia) return audio->timeRange.end().seconds();
        }
    } catch (const Platform::PictureTooLarge& error) {
        throw AddClipError::oversizeMovie(name, error.width(), error.height());
    } catch (const Platform::Error&) {
        // Unreadable is unreadable, whatever else the reason.
    }
    throw AddClipError(AddClipError::Kind::unreadableAudio, name);
}

Imported importAudio(const fs::path& from, const std::string& displayName, const fs::path& primary,
                     std::int64_t diskFloorBytes, const Environment& environment) {
    std::string extension = lowerCasedExtension(from);
    if (!ProjectSourceFiles::isAudioExtension(extension))
        throw AddClipError(AddClipError::Kind::unsupportedAudioType, displayName);
    // A sound file may carry a picture too, which reading its tracks would decode.
    requirePicturesWithinLimit(from, displayName);
    double duration = audioDuration(from, displayName);
    if (!keepsFloor(primary.parent_path(), fileSize(from), diskFloorBytes, environment))
        throw AddClipError(AddClipError::Kind::notEnoughSpace, displayName);

    Imported imported;
    imported.source.id = environment.makeSourceID ? environment.makeSourceID() : newSourceID();
    imported.source.kind = TimelineAudioSource::Kind::file;
    imported.source.fileExtension = extension;
    imported.source.displayName = displayName;
    imported.duration = duration;
    auto target = ProjectSourceFiles::audioFile(primary, imported.source);
    if (!target) throw AddClipError(AddClipError::Kind::copyFailed, displayName, "the project folder can't be named.");
    std::vector<fs::path> placed;
    try {
        copy(from, primary, *target, displayName, placed, lengthCheck(audioDuration, duration, displayName),
             environment);
    } catch (...) {
        removePlaced(placed);
        throw;
    }
    return imported;
}

} // namespace Editor::AudioSourceImporter
