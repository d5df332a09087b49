#pragma once

// Large pictures used again once every holder has let go of them, for whoever makes one per video frame (a
// decoder's converted frames, an export's finished ones). A 1080p picture is 8 MB: made afresh for each frame, its
// pages are handed out and faulted in anew by the kernel every time, which costs about as much as drawing into it,
// and pictures freed on other threads than made them scatter over the allocator's arenas. A picture taken from
// the pool is an ordinary QImage over pooled memory; when its last copy is gone the memory goes back to the pool,
// from whatever thread that happens.
//
// The pool keeps at most `keptPictures` idle pictures, so it holds no more than its user has in flight at once; a
// picture returned beyond that is freed. A picture taken holds whatever an earlier one left in it: whoever takes
// one writes every pixel.
//
// Any thread. Pictures may outlive the pool.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

namespace Platform {

class PicturePool {
public:
    explicit PicturePool(std::size_t keptPictures);
    ~PicturePool();
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;

    // A picture of `size` in a 32-bit `format`, its pixels unset; a null image when the memory cannot be had.
    QImage take(QSize size, QImage::Format format);
    // Changes how many idle pictures are kept, freeing those beyond it.
    void keep(std::size_t keptPictures);

private:
    struct Shelf;
    std::shared_ptr<Shelf> shelf_;
};

} // namespace Platform
