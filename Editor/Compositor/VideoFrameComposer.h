#pragma once

// Draws one styled output frame from an upright-able screen frame, an optional facecam frame and an instruction:
// backdrop (background, shadow, plate), the cropped video fitted and rounded, the pointer, the facecam bubble, the
// zoom about its focus, a facecam on its way to full screen, and the captions, in that order.
//
// What does not change from frame to frame (the backdrop and the video's edge coverage) is kept per instruction
// look and render size, for the last few looks; pointer glyphs are kept per style and size. Each frame copies the
// backdrop around the video, scales the source into place and blends the rounded corners back. Everything stays in
// sRGB.
//
// Not thread-safe: one composer serves one rendering queue.

#include "Editor/Compositor/CursorLayer.h"
#include "Editor/Compositor/FacecamLayer.h"
#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoFrameBackdrop.h"

#include <QImage>

#include <memory>
#include <vector>

namespace Editor {

class VideoFrameComposer {
public:
    // Draws into `output`, which must be Format_ARGB32_Premultiplied and of the instruction's render size in whole
    // pixels (`renderPixels`). `source` and `facecam` are raw frames (the instruction's transforms make them
    // upright); `facecam` may be null. Throws VideoCompositorError(renderFailed) for an output of another size or
    // format, or when a frame's worth of memory cannot be had.
    void compose(QImage& output, const QImage& source, const QImage* facecam,
                 const VideoBackgroundCompositionInstruction& instruction, double seconds);

    CursorLayer& cursorLayer() { return cursorLayer_; }

private:
    struct BackdropEntry {
        VideoBackgroundCompositionInstruction::Fields key; // only the look, crop and sizes are compared
        QSize sourceSize;
        std::shared_ptr<const VideoFrameBackdrop> backdrop;
    };

    const VideoFrameBackdrop& backdrop(const VideoBackgroundCompositionInstruction::Fields& fields, QSize sourceSize);
    void drawVideo(QImage& frame, const VideoFrameBackdrop& backdrop, const QImage& source);
    bool zooms(const VideoBackgroundCompositionInstruction::Fields& fields, double seconds, QTransform& transform,
               QSize frameSize) const;

    std::vector<BackdropEntry> backdrops_; // most recently used first
    CursorLayer cursorLayer_;
    FacecamLayer::MaskCache facecamMasks_;
    QImage zoomScratch_;
};

} // namespace Editor
