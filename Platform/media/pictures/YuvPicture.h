#pragma once

// A picture in planar YUV 4:2:0 (8 bits, limited range, BT.709 matrix): what a BT.709 H.264 stream holds, so it can
// go to the encoder as it is, without a round trip through BGRA. Either the decoder's own picture, shared without a
// copy (only pictures that are exactly that are made into one; anything else takes the BGRA road), or one made in
// that form from a pool (a decoder's scaled picture, an export frame drawn straight in YUV).
//
// Copying the value shares the pixels, which nobody writes once its maker has handed it on: it may then be read
// from any thread.

#include <memory>

struct AVFrame;

namespace Platform {

class YuvPicture {
public:
    YuvPicture() = default;
    // A picture sharing `frame`'s pixels when it is 8-bit YUV 4:2:0 in limited range with the BT.709 matrix and an
    // even size; a null picture otherwise.
    static YuvPicture sharing(const AVFrame& frame);
    // A picture owning `frame`, which must be all of the above; it is freed with the picture's last copy.
    static YuvPicture adopting(AVFrame* frame);

    bool isNull() const { return !frame_; }
    int width() const;
    int height() const;
    // The planes (Y, Cb, Cr) and their strides in bytes; the picture must not be null.
    const unsigned char* plane(int index) const;
    int bytesPerRow(int index) const;
    // The planes for the picture's maker to write, before it hands the picture on (see YuvPicturePool).
    unsigned char* planeToFill(int index);

private:
    std::shared_ptr<const AVFrame> frame_;
};

} // namespace Platform
