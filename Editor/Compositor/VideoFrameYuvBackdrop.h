#pragma once

// A styled frame's backdrop in the encoder's own form (YUV 4:2:0, BT.709 matrix, limited range), for frames that show
// the screen on it: such a frame needs no BGRA picture of its whole size. Made once per backdrop from its BGRA
// base, with the converter every encoded frame goes through. Each frame then copies the backdrop around the picture,
// copies the picture (which the decoder already scaled to its pixel rectangle) into place, and blends the samples
// the rounded corners cover only partly back with the backdrop.
//
// Luma blends per pixel with the corner's coverage, exactly as the BGRA road blends before converting, since luma
// is linear in a pixel's RGB; a chroma sample blends with the mean coverage of the four pixels it stands for, which
// differs from the converted BGRA frame by a level or two, at the corners only.
//
// Read-only once made: any thread may draw with it.

#include "Editor/Compositor/VideoFrameBackdrop.h"
#include "Platform/media/pictures/YuvPicture.h"

#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

namespace Editor {

struct VideoFrameYuvBackdrop {
    struct EdgeSample {
        int x = 0;
        int y = 0;
        std::uint8_t coverage = 0; // of the rounded rectangle, 0 … 255
    };

    QSize frameSize;
    QRect videoPixels; // even edges, inside the frame
    std::array<std::vector<std::uint8_t>, 3> planes;
    std::array<int, 3> bytesPerRow{};
    std::vector<EdgeSample> lumaEdges, chromaEdges; // in their planes' own samples

    // Null (an empty frame size) unless the frame has an even size and the backdrop's picture rectangle even edges.
    static VideoFrameYuvBackdrop make(const VideoFrameBackdrop& backdrop);
    bool isNull() const { return frameSize.isEmpty(); }

    // Draws the frame into `output`, of the frame's size, from `picture`, of the picture rectangle's size.
    void draw(Platform::YuvPicture& output, const Platform::YuvPicture& picture) const;
};

} // namespace Editor
