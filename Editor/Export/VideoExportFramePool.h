#pragma once

// The output pictures of an export, used again once every holder has let go of them. A finished 1080p frame is
// 8 MB: made afresh for each frame, its pages are handed out and faulted in anew by the kernel every time, which
// costs about as much as drawing the frame's background. A picture taken from the pool is an ordinary QImage over
// pooled memory; when its last copy is gone the memory goes back to the pool, from whatever thread that happens.
//
// The pool keeps at most `keptPictures` idle pictures, so it holds no more than the export's stages have in
// flight at once; a picture returned beyond that is freed. A picture taken holds whatever an earlier frame left in
// it: whoever takes one draws every pixel.
//
// Any thread. Pictures may outlive the pool.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

namespace Editor::VideoExportRenderer {

class VideoExportFramePool {
public:
    explicit VideoExportFramePool(std::size_t keptPictures);
    ~VideoExportFramePool();
    VideoExportFramePool(const VideoExportFramePool&) = delete;
    VideoExportFramePool& operator=(const VideoExportFramePool&) = delete;

    // A picture of `size` in a 32-bit `format`, its pixels unset; a null image when the memory cannot be had.
    QImage take(QSize size, QImage::Format format);
    // Changes how many idle pictures are kept, freeing those beyond it.
    void keep(std::size_t keptPictures);

private:
    struct Shelf;
    std::shared_ptr<Shelf> shelf_;
};

} // namespace Editor::VideoExportRenderer
