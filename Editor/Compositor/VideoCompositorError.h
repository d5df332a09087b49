#pragma once

#include "Platform/foundation/Error.h"

namespace Editor {

// Why the compositor could not answer a frame request; `what()` is the user-facing sentence.
class VideoCompositorError : public Platform::ErrorOf<VideoCompositorError> {
public:
    enum class Kind { missingInstruction, missingSourceFrame, renderBufferUnavailable, renderFailed };

    explicit VideoCompositorError(Kind kind) : ErrorOf(text(kind)), kind_(kind) {}

    Kind kind() const { return kind_; }

    static const char* text(Kind kind) {
        switch (kind) {
        case Kind::missingInstruction:
            return "Custom video instruction is missing.";
        case Kind::missingSourceFrame:
            return "Source video frame is unavailable.";
        case Kind::renderBufferUnavailable:
            return "Could not allocate render buffer.";
        case Kind::renderFailed:
            break;
        }
        return "Failed to render frame.";
    }

private:
    Kind kind_;
};

} // namespace Editor
