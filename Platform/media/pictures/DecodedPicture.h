#pragma once

// A decoded 8-bit YUV 4:2:0 picture as the decoder made it, in whatever matrix and range it came, shared without a
// copy: for whoever draws it once into a BGRA frame of its own (the editor's preview), which then takes the picture
// scaled and converted straight into place in one SIMD step per plane, rather than as a BGRA picture of its own
// size first. Read with the matrix and range its frame names; an untagged picture reads as BT.601 limited range, as
// the decoder's BGRA pictures do.
//
// Copying the value shares the pixels, which nobody writes: it may be read from any thread.

#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

struct AVFrame;

namespace Platform {

class DecodedPicture {
public:
    DecodedPicture() = default;
    // A picture sharing `frame`'s pixels when it is 8-bit planar YUV 4:2:0 of at least 2 × 2; a null one otherwise.
    static DecodedPicture sharing(const AVFrame& frame);

    bool isNull() const { return !frame_; }
    int width() const;
    int height() const;
    QSize size() const { return {width(), height()}; }

    // Draws `source` (the picture's own pixels, kept inside the picture) scaled to `size`, as opaque 32-bit BGRA,
    // into `pixels`, rows `bytesPerRow` apart. A picture shrunk by a whole factor of 2 or 4 is scaled fastest.
    // `scratch` holds the scaled planes between calls. Nothing is drawn for an empty source or size, or a null
    // picture.
    void drawBgra(QRect source, unsigned char* pixels, int bytesPerRow, QSize size,
                  std::vector<unsigned char>& scratch) const;

private:
    std::shared_ptr<const AVFrame> frame_;
};

} // namespace Platform
