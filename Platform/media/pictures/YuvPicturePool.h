#pragma once

// Fresh YUV 4:2:0 pictures (8 bits, limited range, BT.709) for whoever makes one per video frame: a decoder scaling
// its frames, a compositor drawing an export's frames straight in the encoder's form. Their memory comes back to the
// pool when a picture's last copy is gone, from whatever thread, and is handed out again unset and unzeroed: a
// picture made afresh for every frame would have its pages faulted in anew each time. The pool holds only memory
// its pictures came back with, as many as were in flight at once; it is freed with the pool, or when the last
// picture comes back after that.
//
// Any thread. Pictures may outlive the pool.

#include "Platform/media/pictures/YuvPicture.h"

#include <memory>

namespace Platform {

class YuvPicturePool {
public:
    YuvPicturePool();
    ~YuvPicturePool();
    YuvPicturePool(const YuvPicturePool&) = delete;
    YuvPicturePool& operator=(const YuvPicturePool&) = delete;

    // A picture of an even size, at least 2 × 2 (anything else throws std::invalid_argument), whose maker writes
    // every sample through `YuvPicture::planeToFill` before handing it on. Throws std::bad_alloc.
    YuvPicture take(int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
