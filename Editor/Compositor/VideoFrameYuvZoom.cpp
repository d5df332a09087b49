#include "Editor/Compositor/VideoFrameYuvZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Editor {
namespace {

// Where each output sample reads along one side: the nearer source sample and the weight of the next, in 256ths.
struct Taps {
    std::vector<int> first, second;
    std::vector<std::uint16_t> weight;
};

Taps tapsFor(int size, double anchor, double scale) {
    Taps taps;
    taps.first.resize(std::size_t(size));
    taps.second.resize(std::size_t(size));
    taps.weight.resize(std::size_t(size));
    for (int i = 0; i < size; ++i) {
        double at = (i + 0.5 - anchor) / scale + anchor - 0.5;
        at = std::clamp(at, 0.0, double(size - 1));
        int first = std::min(int(at), size - 1);
        taps.first[std::size_t(i)] = first;
        taps.second[std::size_t(i)] = std::min(first + 1, size - 1);
        taps.weight[std::size_t(i)] = std::uint16_t(std::lround((at - first) * 256));
    }
    return taps;
}

void zoomPlane(const std::uint8_t* from, int fromRow, std::uint8_t* to, int toRow, int width, int height,
               QPointF anchor, double scale) {
    const Taps columns = tapsFor(width, anchor.x(), scale), rows = tapsFor(height, anchor.y(), scale);
    // Only the source columns some output sample reads are blended down.
    const int left = columns.first.front(), right = columns.second.back() + 1;
    std::vector<std::uint16_t> blended(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* upper = from + std::size_t(rows.first[std::size_t(y)]) * std::size_t(fromRow);
        const std::uint8_t* lower = from + std::size_t(rows.second[std::size_t(y)]) * std::size_t(fromRow);
        const unsigned down = rows.weight[std::size_t(y)], up = 256 - down;
        for (int x = left; x < right; ++x) blended[std::size_t(x)] = std::uint16_t(upper[x] * up + lower[x] * down);
        std::uint8_t* out = to + std::size_t(y) * std::size_t(toRow);
        for (int x = 0; x < width; ++x) {
            const unsigned next = columns.weight[std::size_t(x)], here = 256 - next;
            const std::uint32_t sum = blended[std::size_t(columns.first[std::size_t(x)])] * here +
                                      blended[std::size_t(columns.second[std::size_t(x)])] * next;
            out[x] = std::uint8_t((sum + (1u << 15)) >> 16);
        }
    }
}

} // namespace

void zoomYuv(const Platform::YuvPicture& from, Platform::YuvPicture& to, QPointF anchor, double scale) {
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const double perSample = plane == 0 ? 1.0 : 0.5;
        zoomPlane(from.plane(plane), from.bytesPerRow(plane), to.planeToFill(plane), to.bytesPerRow(plane),
                  from.width() >> shift, from.height() >> shift, anchor * perSample, scale);
    }
}

} // namespace Editor
