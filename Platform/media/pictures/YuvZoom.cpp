#include "Platform/media/pictures/YuvZoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Platform {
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
        double at = std::clamp((i + 0.5 - anchor) / scale + anchor - 0.5, 0.0, double(size - 1));
        int first = std::min(int(at), size - 1);
        taps.first[std::size_t(i)] = first;
        taps.second[std::size_t(i)] = std::min(first + 1, size - 1);
        taps.weight[std::size_t(i)] = std::uint16_t(std::lround((at - first) * 256));
    }
    return taps;
}

// Source rows scaled across, in 256ths of a level; the two most recently used are kept.
class ScaledRows {
public:
    ScaledRows(const std::uint8_t* plane, int bytesPerRow, const Taps& columns)
        : plane_(plane), bytesPerRow_(bytesPerRow), columns_(columns) {
        for (auto& slot : slots_) slot.samples.resize(columns.first.size());
    }

    // Row `row`, keeping row `keep` if it is held.
    const std::uint16_t* row(int row, int keep) {
        for (auto& slot : slots_)
            if (slot.row == row) return slot.samples.data();
        Slot& slot = slots_[0].row == keep ? slots_[1] : slots_[0];
        const std::uint8_t* source = plane_ + std::size_t(row) * std::size_t(bytesPerRow_);
        const std::size_t width = columns_.first.size();
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned next = columns_.weight[x];
            slot.samples[x] =
                std::uint16_t(source[columns_.first[x]] * (256 - next) + source[columns_.second[x]] * next);
        }
        slot.row = row;
        return slot.samples.data();
    }

private:
    struct Slot {
        int row = -1;
        std::vector<std::uint16_t> samples;
    };
    const std::uint8_t* plane_;
    int bytesPerRow_;
    const Taps& columns_;
    std::array<Slot, 2> slots_;
};

void zoomPlane(const std::uint8_t* from, int fromRow, std::uint8_t* to, int toRow, int width, int height,
               double anchorX, double anchorY, double scale) {
    const Taps columns = tapsFor(width, anchorX, scale), rows = tapsFor(height, anchorY, scale);
    ScaledRows scaled(from, fromRow, columns);
    for (int y = 0; y < height; ++y) {
        const int upperRow = rows.first[std::size_t(y)], lowerRow = rows.second[std::size_t(y)];
        const std::uint16_t* upper = scaled.row(upperRow, lowerRow);
        const std::uint16_t* lower = scaled.row(lowerRow, upperRow);
        const std::uint32_t down = rows.weight[std::size_t(y)], up = 256 - down;
        std::uint8_t* out = to + std::size_t(y) * std::size_t(toRow);
        for (int x = 0; x < width; ++x) out[x] = std::uint8_t((upper[x] * up + lower[x] * down + (1u << 15)) >> 16);
    }
}

} // namespace

void zoomYuv(const YuvPicture& from, YuvPicture& to, double anchorX, double anchorY, double scale) {
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const double perSample = plane == 0 ? 1.0 : 0.5;
        zoomPlane(from.plane(plane), from.bytesPerRow(plane), to.planeToFill(plane), to.bytesPerRow(plane),
                  from.width() >> shift, from.height() >> shift, anchorX * perSample, anchorY * perSample, scale);
    }
}

} // namespace Platform
