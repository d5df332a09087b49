#pragma once

#include "Platform/foundation/Error.h"

#include <string>

namespace Editor {

// Why an export could not be made; `what()` is the user-facing sentence.
class VideoExportRendererError : public Platform::ErrorOf<VideoExportRendererError> {
public:
    enum class Kind {
        missingVideoTrack,
        exportSessionUnavailable,
        exportCancelled,
        emptyTimeline,
        unsupportedFormat,
        gifDestinationUnavailable,
        gifFrameGenerationFailed,
        exportFailed,
    };

    explicit VideoExportRendererError(Kind kind) : ErrorOf(text(kind)), kind_(kind) {}
    // The kind's text followed by a sentence of what happened, for failures that only the user's own file explains
    // (which one, and why).
    VideoExportRendererError(Kind kind, const std::string& whatHappened)
        : ErrorOf(std::string(text(kind)) + " " + whatHappened), kind_(kind) {}

    Kind kind() const { return kind_; }

    static const char* text(Kind kind) {
        switch (kind) {
        case Kind::missingVideoTrack:
            return "The recording does not contain a video track.";
        case Kind::exportSessionUnavailable:
            return "This computer cannot create the requested export session.";
        case Kind::exportCancelled:
            return "Export canceled.";
        case Kind::emptyTimeline:
            return "Timeline edits remove the entire recording.";
        case Kind::unsupportedFormat:
            return "This export format is not supported.";
        case Kind::gifDestinationUnavailable:
            return "This computer cannot create the GIF export file.";
        case Kind::gifFrameGenerationFailed:
            return "GIF frame rendering failed.";
        case Kind::exportFailed:
            break;
        }
        return "Video export failed.";
    }

private:
    Kind kind_;
};

} // namespace Editor
