#pragma once

// The largest picture a movie may hold for the editor to take it in. An export encodes H.264, whose highest level
// (6.2) describes frames of at most 139,264 macroblocks (8192 × 4352: an 8K screen with room to spare), and the
// compositor's canvas stops at 16384 pixels a side. A larger picture costs gigabytes in each decoded copy the editor
// and its export hold, and its export fails in the encoder after all that.

#include "Platform/media/libav/RowStride.h"

namespace Platform::FrameSizeLimit {

inline constexpr int largestSide = 16384;
inline constexpr long long largestMacroblocks = 139'264;
inline constexpr int macroblockSide = 16;
inline constexpr long long largestPixels = largestMacroblocks * macroblockSide * macroblockSide;

// The most pixels a decoder of ours makes a picture of (its context's `max_pixels`): every picture the bounds above
// take, as the library counts them, at the stride of its rows, up to 63 pixels wider than the picture. The library
// refuses a larger picture before it makes anything of its size; a smaller one that the bounds above still refuse (a
// side past 16384, a column of macroblocks too many) costs no more than the largest picture taken, and is refused
// once decoded (see Platform::DecoderPictureLimit).
inline constexpr long long decoderPixels = largestPixels + (libav::RowStride::largestAlignment - 1LL) * largestSide;

// Whether a picture of this size is within both bounds. A size not known yet (a side of 0 or less) is not refused
// here.
constexpr bool admits(int width, int height) {
    if (width <= 0 || height <= 0) return true;
    if (width > largestSide || height > largestSide) return false;
    auto macroblocks = [](int side) { return (side + macroblockSide - 1LL) / macroblockSide; };
    return macroblocks(width) * macroblocks(height) <= largestMacroblocks;
}

} // namespace Platform::FrameSizeLimit
