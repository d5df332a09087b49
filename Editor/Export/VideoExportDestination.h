#pragma once

// Where an export is written. The export writes into a file that has no name until it is complete; the finished file
// then replaces the destination in one rename (Platform/files/NamelessFile.h). A failed, cancelled or killed export
// therefore leaves whatever was there before untouched and nothing of its own behind, and any name the destination's
// folder can hold can be the destination.
//
// Its failures name the user's file and what failed, never the temporary: a VideoExportRendererError of the kind the
// export gives for its destination (`exportFailed` for a movie, `gifDestinationUnavailable` for a GIF) whose text goes
// on to say what happened to which file.

#include "Editor/Media/VideoExportRendererError.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/NamelessFile.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace Editor {

class VideoExportDestination {
public:
    using Kind = VideoExportRendererError::Kind;

    // Refuses (VideoExportRendererError exportFailed) a destination whose name no file can have, that is a folder, or
    // the project's recording or one of the files that sit beside it. Makes the temporary file in the destination's
    // folder; throws VideoExportRendererError(`failureKind`) when it cannot.
    VideoExportDestination(std::filesystem::path target, const std::filesystem::path& recording,
                           Kind failureKind = Kind::exportFailed);
    // Drops the temporary file unless it was committed.
    ~VideoExportDestination();
    VideoExportDestination(const VideoExportDestination&) = delete;
    VideoExportDestination& operator=(const VideoExportDestination&) = delete;

    const std::filesystem::path& target() const { return target_; }
    // A name that opens the temporary file while this destination lives, for writers that open files by name (a
    // link of this process to the open file where the file has no name).
    const std::filesystem::path& temporaryPath() const;
    // A descriptor of its own on the temporary file, open for reading and writing. Throws like `writeFailure`.
    Platform::UniqueFd openTemporary() const;
    // The destination's folder, where the export may set files aside meanwhile (nameless ones).
    std::filesystem::path folder() const;

    // Makes the finished file durable and moves it over the destination. Throws like `writeFailure`.
    void commit();

    // The error for a failure while the export writes (a full disk, a write refused): the failure kind's text, then
    // which file could not be written and why. `error` is what the writer threw (FileError, MediaError or another).
    VideoExportRendererError writeFailure(const std::exception& error) const;

    // Why no file can be named `target`: a NUL in it, or a name longer than a folder holds (a name typed in the save
    // dialog is taken as it is, so a long one would otherwise be found only when the finished movie is named). Nullopt
    // when one can. Touches no disk, so an export asks it before anything else.
    static std::optional<std::string> nameRefusal(const std::filesystem::path& target);
    // Why writing to `target` is refused (`nameRefusal`, a folder, the recording or one of its companions); nullopt
    // when it is not.
    static std::optional<std::string> refusal(const std::filesystem::path& target,
                                              const std::filesystem::path& recording);
    static bool isRefused(const std::filesystem::path& target, const std::filesystem::path& recording) {
        return refusal(target, recording).has_value();
    }

private:
    VideoExportRendererError failure(const std::string& whatHappened) const;
    void makeTemporary();

    std::filesystem::path target_;
    Kind failureKind_;
    std::optional<Platform::NamelessFile> file_;
};

} // namespace Editor
