#pragma once

// An animated GIF written in two passes over the same frames: the first gathers the colours of every frame into
// one shared palette, the second maps each frame onto it with error diffusion and writes it with its own delay.
// Memory stays flat for any number of frames: the caller renders each frame twice rather than this keeping them.
//
// Frames are 32-bit BGRA of the writer's size. Blocks on the disk; one thread at a time; throws MediaError.

#include "Platform/PixelBuffer.h"

#include <filesystem>
#include <memory>

namespace Platform {

class GifWriter {
public:
    GifWriter(int width, int height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // First pass.
    void addPaletteFrame(const PixelBuffer& frame);
    // Second pass: creates (or overwrites) the file; loops forever or plays once.
    void open(const std::filesystem::path& path, bool loops);
    // Shown for `delayCentiseconds` (at least 1) hundredths of a second.
    void append(const PixelBuffer& frame, int delayCentiseconds);
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
