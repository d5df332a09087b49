#pragma once

// The facts an upload reservation needs of a local video file, and the JPEG thumbnail uploaded beside it. Both
// read the file on the thread pool and resume the awaiting coroutine on its own thread.

#include "Platform/foundation/Error.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <string>

namespace PallimorCloud {

class VideoMetadata {
public:
    VideoMetadata() = delete;

    struct Info {
        int64_t sizeBytes = 0;
        int64_t durationMs = 0; // at least 1
        int64_t width = 0;      // as shown (a quarter turn swaps width and height); at least 1
        int64_t height = 0;
        bool operator==(const Info&) const = default;
    };

    class MetadataError : public Platform::ErrorOf<MetadataError> {
    public:
        enum class Kind { notReadable, noVideoTrack, thumbnailFailed };
        static MetadataError notReadable(const std::filesystem::path& path);
        static MetadataError noVideoTrack(const std::filesystem::path& path);
        static MetadataError thumbnailFailed(const std::string& message);
        Kind kind() const { return kind_; }

    private:
        MetadataError(Kind kind, std::string description);
        Kind kind_;
    };

    // Throws notReadable when no file is there or it cannot be read as a movie, noVideoTrack without video.
    static QCoro::Task<Info> probe(std::filesystem::path video);
    // Writes a JPEG (quality 80) of the frame near 1 s (or half-way into a shorter video), turned upright.
    static QCoro::Task<void> generateThumbnail(std::filesystem::path video, std::filesystem::path output);

    // The blocking work of the two, for callers already off the main thread.
    static Info probeNow(const std::filesystem::path& video);
    static void writeThumbnailNow(const std::filesystem::path& video, const std::filesystem::path& output);
    // The time of the thumbnail's frame for a video of `durationSeconds`.
    static double thumbnailTime(double durationSeconds);
};

} // namespace PallimorCloud
