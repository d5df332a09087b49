#include "Platform/media/pictures/BgraToYuv420.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Platform {
namespace {

// The loops below are written for the compiler's vectoriser (this file is built with -O3); with AVX2 at hand they
// run a whole picture in about a millisecond. Pixels are read with memcpy: the frame is bytes, not 32-bit words.

std::uint32_t pixelAt(const std::uint8_t* row, int x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row + std::size_t(x) * 4, 4);
    return pixel;
}

// One row of luma.
__attribute__((target_clones("avx2", "default"))) void
lumaRow(const std::uint8_t* __restrict source, std::uint8_t* __restrict luma, int count, BgraToYuv420::Weights w) {
    for (int x = 0; x < count; ++x) {
        const std::uint32_t pixel = pixelAt(source, x);
        const int b = int(pixel & 255), g = int((pixel >> 8) & 255), r = int((pixel >> 16) & 255);
        luma[x] = std::uint8_t((w.yr * r + w.yg * g + w.yb * b + (16 << 16) + (1 << 15)) >> 16);
    }
}

// One row of chroma from the four source rows around its two (the edges repeated), each pair of columns averaged.
__attribute__((target_clones("avx2", "default"))) void
chromaRow(const std::uint8_t* __restrict above, const std::uint8_t* __restrict top,
          const std::uint8_t* __restrict bottom, const std::uint8_t* __restrict below, std::uint8_t* __restrict cb,
          std::uint8_t* __restrict cr, int count, BgraToYuv420::Weights w) {
    for (int x = 0; x < count; ++x) {
        const auto channel = [&](int shift) {
            const auto pair = [&](const std::uint8_t* row) {
                return int((pixelAt(row, 2 * x) >> shift) & 255) + int((pixelAt(row, 2 * x + 1) >> shift) & 255);
            };
            return pair(above) + 3 * pair(top) + 3 * pair(bottom) + pair(below);
        };
        const int b = channel(0), g = channel(8), r = channel(16);
        cb[x] = std::uint8_t((w.ur * r + w.ug * g + w.ub * b + (128 << 20) + (1 << 19)) >> 20);
        cr[x] = std::uint8_t((w.vr * r + w.vg * g + w.vb * b + (128 << 20) + (1 << 19)) >> 20);
    }
}

const std::uint8_t* pixels(const PixelBuffer& source, int y, int x) { return source.row(y) + std::size_t(x) * 4; }

struct Premultiplied {
    int b, g, r, a;
    explicit Premultiplied(std::uint32_t pixel)
        : b(int(pixel & 255)), g(int((pixel >> 8) & 255)), r(int((pixel >> 16) & 255)), a(int(pixel >> 24)) {}
};

// `sample` under `coverage` (of `full`) of a colour whose own part, premultiplied, is `own` in units of 2^-shift;
// `level` is the neutral sample (16 for luma, 128 for chroma) the colour's part is counted from.
std::uint8_t blended(std::uint8_t sample, std::int64_t own, int coverage, int full, int level, int shift) {
    const std::int64_t behind =
        ((std::int64_t(level) * coverage + std::int64_t(sample) * (full - coverage)) << shift) / full;
    const std::int64_t value = (own + behind + (std::int64_t(1) << (shift - 1))) >> shift;
    return std::uint8_t(std::clamp<std::int64_t>(value, 0, 255));
}

} // namespace

BgraToYuv420::BgraToYuv420(double redWeight, double blueWeight) {
    const double greenWeight = 1 - redWeight - blueWeight;
    const double lumaScale = 219.0 / 255.0 * (1 << 16), chromaScale = 224.0 / 255.0 * (1 << 20) / 16;
    const auto fixed = [](double value, double scale) { return int(std::lround(value * scale)); };
    const double cbRed = -redWeight / (2 * (1 - blueWeight)), cbGreen = -greenWeight / (2 * (1 - blueWeight));
    const double crGreen = -greenWeight / (2 * (1 - redWeight)), crBlue = -blueWeight / (2 * (1 - redWeight));
    weights_ = {fixed(redWeight, lumaScale), fixed(greenWeight, lumaScale), fixed(blueWeight, lumaScale),
                fixed(cbRed, chromaScale),   fixed(cbGreen, chromaScale),   fixed(0.5, chromaScale),
                fixed(0.5, chromaScale),     fixed(crGreen, chromaScale),   fixed(crBlue, chromaScale)};
}

void BgraToYuv420::convert(const PixelBuffer& source, const Planes& out, Rectangle changed) const {
    const int width = source.width, height = source.height;
    // A chroma sample covers two columns and two rows: at an odd edge it would read a pixel past the row.
    if (width % 2 != 0 || height % 2 != 0)
        throw std::invalid_argument("the colour conversion needs a picture of even width and height");
    changed.first = std::clamp(changed.first, 0, height);
    changed.end = std::clamp(changed.end, changed.first, height);
    changed.left = std::clamp(changed.left, 0, width);
    changed.right = std::clamp(changed.right, changed.left, width);
    if (changed.first == changed.end || changed.left == changed.right) return;

    for (int y = changed.first; y < changed.end; ++y)
        lumaRow(pixels(source, y, changed.left), out.data[0] + std::ptrdiff_t(y) * out.bytesPerRow[0] + changed.left,
                changed.right - changed.left, weights_);

    // Chroma row r reads source rows 2r-1 to 2r+2, and column c reads columns 2c and 2c+1.
    const int firstChroma = std::max(0, (changed.first - 1) / 2), endChroma = std::min(height / 2, changed.end / 2 + 1);
    const int leftChroma = changed.left / 2, rightChroma = (changed.right + 1) / 2;
    const int left = 2 * leftChroma;
    for (int r = firstChroma; r < endChroma; ++r) {
        const int top = 2 * r;
        chromaRow(pixels(source, std::max(0, top - 1), left), pixels(source, top, left), pixels(source, top + 1, left),
                  pixels(source, std::min(height - 1, top + 2), left),
                  out.data[1] + std::ptrdiff_t(r) * out.bytesPerRow[1] + leftChroma,
                  out.data[2] + std::ptrdiff_t(r) * out.bytesPerRow[2] + leftChroma, rightChroma - leftChroma,
                  weights_);
    }
}

void BgraToYuv420::convertWhole(const PixelBuffer& source, const Planes& out) const {
    convert(source, out, {0, source.height, 0, source.width});
}

void BgraToYuv420::blendOver(const PixelBuffer& overlay, const Planes& under) const {
    if (overlay.width % 2 != 0 || overlay.height % 2 != 0)
        throw std::invalid_argument("an overlay in YUV 4:2:0 needs an even width and height");
    const Weights& w = weights_;
    for (int y = 0; y < overlay.height; y += 2) {
        for (int x = 0; x < overlay.width; x += 2) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int row = y; row < y + 2; ++row) {
                for (int column = x; column < x + 2; ++column) {
                    const Premultiplied pixel(pixelAt(overlay.row(row), column));
                    if (pixel.a == 0) continue;
                    std::uint8_t& luma = under.data[0][std::ptrdiff_t(row) * under.bytesPerRow[0] + column];
                    luma = blended(luma, std::int64_t(w.yr) * pixel.r + w.yg * pixel.g + w.yb * pixel.b, pixel.a, 255,
                                   16, 16);
                    r += pixel.r, g += pixel.g, b += pixel.b, a += pixel.a;
                }
            }
            if (a == 0) continue;
            // The chroma weights are for sums of sixteen pixels; these are sums of four.
            const std::ptrdiff_t cb = std::ptrdiff_t(y / 2) * under.bytesPerRow[1] + x / 2;
            const std::ptrdiff_t cr = std::ptrdiff_t(y / 2) * under.bytesPerRow[2] + x / 2;
            under.data[1][cb] =
                blended(under.data[1][cb], 4 * (std::int64_t(w.ur) * r + w.ug * g + w.ub * b), a, 4 * 255, 128, 20);
            under.data[2][cr] =
                blended(under.data[2][cr], 4 * (std::int64_t(w.vr) * r + w.vg * g + w.vb * b), a, 4 * 255, 128, 20);
        }
    }
}

} // namespace Platform
