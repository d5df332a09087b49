#include "Editor/Media/AddedSourceImporter.h"

#include "Editor/Foundation/EditorLog.h"
#include "Platform/files/FileCopying.h"
#include "Platform/files/FileMoving.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/HeldMarker.h"
#include "Platform/files/VolumeSpace.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/decoding/MediaProbe.h"

#include <QString>
#include <QUuid>

#include <cmath>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace Editor::AddedSourceImporter {

namespace fs = std::filesystem;

namespace {

// A copy whose length differs from the original's by this much or more lost something.
constexpr double lengthTolerance = 0.1;

std::string reasonOf(const std::exception& error) {
    if (const auto* file = dynamic_cast<const Platform::FileError*>(&error))
        return std::string(std::strerror(file->errorNumber())) + ".";
    return error.what();
}

} // namespace

bool keepsFloor(const fs::path& folder, std::int64_t bytesToCopy, std::int64_t floor, const Environment& environment) {
    auto free = environment.freeBytes ? environment.freeBytes(folder) : freeBytes(folder);
    return !free || __int128(*free) - bytesToCopy >= floor;
}

std::function<void(const fs::path&)> lengthCheck(std::function<double(const fs::path&, const std::string&)> measure,
                                                 double duration, std::string name) {
    return [measure = std::move(measure), duration, name = std::move(name)](const fs::path& copied) {
        if (std::abs(measure(copied, name) - duration) >= lengthTolerance)
            throw AddClipError(AddClipError::Kind::copyFailed, name, "the copy is incomplete.");
    };
}

std::optional<std::int64_t> freeBytes(const fs::path& folder) { return Platform::VolumeSpace::availableBytes(folder); }

std::int64_t fileSize(const fs::path& file) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    return error ? 0 : std::int64_t(size);
}

std::string newSourceID() {
    QString text = QUuid::createUuid().toString(QUuid::WithoutBraces).remove('-');
    return text.left(8).toLower().toStdString();
}

std::string lowerCasedExtension(const fs::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return QString::fromStdString(extension).toLower().toStdString();
}

double playableDuration(const fs::path& file, const std::string& name) {
    try {
        auto asset = Platform::Asset::open(file);
        const Platform::AssetTrack* video = asset->firstTrack(Platform::AssetTrack::Kind::video);
        if (video && asset->isPlayable()) {
            double length = video->timeRange.duration.seconds();
            if (std::isfinite(length) && length > shortestMedia) return video->timeRange.end().seconds();
        }
    } catch (const Platform::PictureTooLarge& error) {
        throw AddClipError::oversizeMovie(name, error.width(), error.height());
    } catch (const Platform::Error&) {
        // Any other failure to read the file means the same to the user: it does not play.
    }
    throw AddClipError(AddClipError::Kind::unreadable, name);
}

void requirePicturesWithinLimit(const fs::path& file, const std::string& name) {
    auto probed = Platform::probeMediaAsset(file, Platform::MediaTiming::none);
    if (const auto* oversize = probed ? probed->oversizeVideoTrack() : nullptr)
        throw AddClipError::oversizeMovie(name, oversize->storedWidth, oversize->storedHeight);
}

void copy(const fs::path& from, const fs::path& primary, const fs::path& to, const std::string& name,
          std::vector<fs::path>& placed, const std::function<void(const fs::path&)>& check,
          const Environment& environment) {
    auto inProgress = ProjectSourceFiles::copyInProgress(primary, to);
    if (!inProgress) throw AddClipError(AddClipError::Kind::copyFailed, name, "the project folder can't be named.");
    // Held until the copy is in place, so that the next start, which removes what cut-off copies left, leaves it; what
    // an earlier attempt left under the name is taken over.
    std::optional<Platform::HeldMarker> held;
    try {
        held.emplace(Platform::HeldMarker::write(*inProgress, ""));
        placed.push_back(*inProgress);
        if (environment.copyFile)
            environment.copyFile(from, *inProgress);
        else
            Platform::copyRegularFile(from, held->fd(), *inProgress, Platform::LinkPolicy::follow);
    } catch (const std::exception& error) {
        throw AddClipError(AddClipError::Kind::copyFailed, name, reasonOf(error));
    }
    if (check) check(*inProgress);
    try {
        Platform::moveWithoutReplacing(*inProgress, to);
    } catch (const std::exception& error) {
        throw AddClipError(AddClipError::Kind::copyFailed, name, reasonOf(error));
    }
    placed.push_back(to);
}

int removeKilledCopies(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (ProjectSourceFiles::isCopyInProgress(it->path().filename().string())) found.push_back(it->path());
    int removed = 0;
    for (const fs::path& leftover : found) {
        // Taken over only when no live copy holds it, and removed while ours.
        auto held = Platform::HeldMarker::takeOverIfFree(leftover);
        if (!held || ::unlink(leftover.c_str()) != 0) continue;
        qCWarning(editorLog, "removed what a copy cut off left: %s", leftover.c_str());
        ++removed;
    }
    return removed;
}

void removePlaced(const std::vector<fs::path>& placed) {
    for (const fs::path& path : placed) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

Imported importSource(const fs::path& from, TimelineSource::Kind kind, const std::string& displayName,
                      const std::optional<fs::path>& facecam, std::optional<std::int64_t> facecamOffsetMs,
                      const std::optional<fs::path>& cursor, const fs::path& primary, std::int64_t diskFloorBytes,
                      const Environment& environment) {
    std::string extension = lowerCasedExtension(from);
    if (!ProjectSourceFiles::isVideoExtension(extension))
        throw AddClipError(AddClipError::Kind::unsupportedType, displayName);
    requirePicturesWithinLimit(from, displayName);
    if (facecam) requirePicturesWithinLimit(*facecam, displayName);
    double duration = playableDuration(from, displayName);
    std::int64_t bytes = fileSize(from) + (facecam ? fileSize(*facecam) : 0) + (cursor ? fileSize(*cursor) : 0);
    if (!keepsFloor(primary.parent_path(), bytes, diskFloorBytes, environment))
        throw AddClipError(AddClipError::Kind::notEnoughSpace, displayName);

    Imported imported;
    imported.source.id = environment.makeSourceID ? environment.makeSourceID() : newSourceID();
    imported.source.kind = kind;
    imported.source.fileExtension = extension;
    imported.source.facecamOffsetMs = facecam ? facecamOffsetMs : std::nullopt;
    imported.source.displayName = displayName;
    imported.duration = duration;
    auto media = ProjectSourceFiles::videoFile(primary, imported.source);
    auto facecamTarget = ProjectSourceFiles::facecamMovie(primary, imported.source.id);
    auto cursorTarget = ProjectSourceFiles::cursorTelemetry(primary, imported.source.id);
    if (!media || !facecamTarget || !cursorTarget)
        throw AddClipError(AddClipError::Kind::copyFailed, displayName, "the project folder can't be named.");

    std::vector<fs::path> placed;
    try {
        copy(from, primary, *media, displayName, placed, lengthCheck(playableDuration, duration, displayName),
             environment);
        if (facecam) copy(*facecam, primary, *facecamTarget, displayName, placed, {}, environment);
        if (cursor) {
            copy(*cursor, primary, *cursorTarget, displayName, placed, {}, environment);
            imported.cursorURL = cursorTarget;
        }
    } catch (...) {
        removePlaced(placed);
        throw;
    }
    return imported;
}

} // namespace Editor::AddedSourceImporter
