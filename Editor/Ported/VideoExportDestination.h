#pragma once

// Where an export is written. The finished file replaces the destination in one rename, so a failed or cancelled
// export leaves whatever was there before untouched, and no half-written file remains.

#include <filesystem>

namespace Editor {

class VideoExportDestination {
public:
    // Refuses (VideoExportRendererError exportFailed) a destination that is a folder, or the project's recording or
    // one of the files that sit beside it. Reserves a temporary file in the destination's folder; throws
    // Platform::FileError when it cannot be created.
    VideoExportDestination(std::filesystem::path target, const std::filesystem::path& recording);
    // Removes the temporary file unless it was committed.
    ~VideoExportDestination();
    VideoExportDestination(const VideoExportDestination&) = delete;
    VideoExportDestination& operator=(const VideoExportDestination&) = delete;

    // The file the export writes into.
    const std::filesystem::path& temporaryPath() const { return temporary_; }
    // Moves the finished file over the destination and makes the rename durable.
    void commit();

    // Whether writing to `target` would overwrite a folder, the recording or one of its companions.
    static bool isRefused(const std::filesystem::path& target, const std::filesystem::path& recording);

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

} // namespace Editor
