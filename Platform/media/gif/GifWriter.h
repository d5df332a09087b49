#pragma once

// An animated GIF written frame by frame, each frame already mapped onto the palette (GifPalette) and shown for its
// own delay. Each frame is written as what changed since the one before, so frames come in their order, on one
// thread at a time. Blocks on the disk; throws MediaError.

#include "Platform/media/gif/GifPalette.h"

#include <filesystem>
#include <memory>

namespace Platform {

class GifWriter {
public:
    // Creates (or overwrites) `path` for frames of `width` × `height`; loops forever or plays once.
    GifWriter(const std::filesystem::path& path, int width, int height, bool loops);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Shown for `delayCentiseconds` (at least 1) hundredths of a second.
    void append(const GifIndexedFrame& frame, int delayCentiseconds);
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
