#pragma once

// The colour conversion at the heart of every encoded frame: sRGB BGRA pixels into limited-range YCbCr 4:2:0 with
// a given matrix, for any rectangle of the picture.
//
// Each output sample depends only on a fixed neighbourhood of source pixels (luma on its own pixel; chroma on the
// two columns it covers and a four-row vertical filter, weights 1 3 3 1, around the two rows it covers), so a
// rectangle converted alone gives exactly the bytes a whole conversion would. That is what lets a screen take
// convert only what changed. The filters are those of FFmpeg's bilinear scaler at equal size, so pictures are the
// same as its to within one level; this is four to five times cheaper.
//
// Stateless after construction; any thread.

#include "Platform/foundation/PixelBuffer.h"

#include <cstdint>

namespace Platform {

class BgraToYuv420 {
public:
    // The matrix by its red and blue luma weights (BT.709: 0.2126, 0.0722; BT.601: 0.299, 0.114).
    BgraToYuv420(double redWeight, double blueWeight);
    // The two matrices the encoder writes; whatever must match its frames converts with the same one.
    static BgraToYuv420 bt709() { return {0.2126, 0.0722}; }
    static BgraToYuv420 bt601() { return {0.299, 0.114}; }

    struct Planes {
        std::uint8_t* data[3] = {}; // Y, Cb, Cr
        int bytesPerRow[3] = {};
    };
    struct Rectangle {
        int first = 0, end = 0;  // rows
        int left = 0, right = 0; // columns
    };

    // Converts every output sample that `changed` (in source pixels) reaches: its own luma samples and the chroma
    // samples whose filters read it. `source` and the planes have the same even size (an odd one throws
    // std::invalid_argument); `changed` is clipped to it.
    void convert(const PixelBuffer& source, const Planes& out, Rectangle changed) const;
    void convertWhole(const PixelBuffer& source, const Planes& out) const;

    // Lays `overlay`, premultiplied BGRA, over the picture whose planes `under` start at the overlay's top-left
    // corner (an even position in the picture; an odd overlay size throws std::invalid_argument). Each luma sample
    // blends with its own pixel and each chroma sample with the four it covers, so what the overlay leaves
    // transparent keeps its exact bytes: a small drawing over a picture already in YUV costs no round trip.
    void blendOver(const PixelBuffer& overlay, const Planes& under) const;

    // Fixed-point weights: luma in units of 2^-16, chroma of 2^-20 (it is made from sums of 16 weighted pixels).
    struct Weights {
        int yr, yg, yb;
        int ur, ug, ub;
        int vr, vg, vb;
    };

private:
    Weights weights_;
};

} // namespace Platform
