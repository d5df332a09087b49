#pragma once

// The one palette of an animated GIF, made the way FFmpeg's palettegen and paletteuse filters make it: the colours
// of every frame gathered into 256, then each frame mapped onto them with error diffusion.
//
// Gathering sees the frames one at a time and keeps only their colours. Mapping a frame depends on that frame and
// the palette alone, so frames may be mapped on several threads at once, each with a mapper of its own.
// Frames are 32-bit BGRA of one size. Throws MediaError.

#include "Platform/foundation/PixelBuffer.h"

#include <memory>

struct AVFrame;

namespace Platform {

// A frame mapped onto a palette: palette indices with the palette they index, ready for GifWriter.
struct GifIndexedFrame {
    std::shared_ptr<AVFrame> frame;
};

class GifPalette {
public:
    // Gathers the colours of frames of `width` × `height`; one thread at a time.
    class Builder {
    public:
        Builder(int width, int height);
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        void add(const PixelBuffer& frame);
        // The palette of every frame added; fails when none was.
        GifPalette finish();

    private:
        struct Impl;
        std::unique_ptr<Impl> impl_;
    };

    // Maps frames of the builder's size onto the palette; one thread at a time.
    class Mapper {
    public:
        explicit Mapper(const GifPalette& palette);
        ~Mapper();
        Mapper(const Mapper&) = delete;
        Mapper& operator=(const Mapper&) = delete;

        // Writes into `frame`'s pixels when the value passed is their only holder (a frame read back for this,
        // handed over with std::move); maps a copy otherwise.
        GifIndexedFrame map(PixelBuffer frame);

    private:
        struct Impl;
        std::unique_ptr<Impl> impl_;
    };

    int width() const { return width_; }
    int height() const { return height_; }

private:
    GifPalette(std::shared_ptr<const AVFrame> palette, int width, int height);

    std::shared_ptr<const AVFrame> palette_;
    int width_;
    int height_;
};

} // namespace Platform
