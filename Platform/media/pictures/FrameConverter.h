#pragma once

// Converts BGRA frames into the encoder's YUV 4:2:0 picture (limited range, the given matrix), whole or only the
// rectangles that changed since the frame it converted before. Converting only those gives exactly the bytes a
// whole conversion would (see BgraToYuv420). Frames of another size are scaled, with FFmpeg's scaler.
//
// Not thread-safe: one thread at a time.

#include "Platform/foundation/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct AVFrame;

namespace Platform {

class FrameConverter {
public:
    enum class Matrix { bt601, bt709 };

    // A YUV 4:2:0 picture of the output size, kept from conversion to conversion. Throws MediaError.
    FrameConverter(int width, int height, Matrix matrix);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Converts `source` (of any size: another size is scaled) into the picture. When `source` tells what changed
    // since the frame converted last, and it has the output size, only those rows are redone; the same frame
    // again converts nothing. Returns how many output rows were new. Throws MediaError, also for a copy of a frame's
    // changes alone (ChangedRowsCopy) that does not follow the frame converted last.
    int convert(const PixelBuffer& source);
    // Converts only `rows` of `source` (output size), the picture holding the conversion of a frame equal to
    // `source` outside them. Throws MediaError.
    void convertRows(const PixelBuffer& source, const std::vector<PixelChanges::Rows>& rows);

    // Where the picture may differ from the one before the last `convert`: the rectangles it redid, none when the
    // same frame came again, or nothing known (after a whole conversion or `convertRows`).
    const std::optional<std::vector<PixelChanges::Rows>>& changedSincePrevious() const;

    // The picture, for the encoder to read.
    const AVFrame& picture() const;

    struct Plane {
        const std::uint8_t* data = nullptr;
        int bytesPerRow = 0;
        int width = 0;
        int height = 0;
    };
    // Y, Cb or Cr (0, 1, 2).
    Plane plane(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
