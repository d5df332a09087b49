#include "Editor/Compositor/GaussianBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Editor::GaussianBlur {
namespace {

constexpr int passes = 3;

// Box widths whose three passes together have the variance of a Gaussian of deviation `sigma`.
std::array<int, passes> boxRadii(double sigma) {
    double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    int upper = lower + 2;
    double idealLowerCount =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    int lowerCount = int(std::lround(idealLowerCount));
    std::array<int, passes> radii{};
    for (int i = 0; i < passes; ++i) radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// Fixed-point reciprocal of a box's width, so each output is one multiply and shift.
struct Divider {
    uint64_t factor;
    explicit Divider(int width) : factor(((uint64_t(1) << 32) + uint64_t(width) / 2) / uint64_t(width)) {}
    uint8_t operator()(uint64_t sum) const { return uint8_t((sum * factor + (uint64_t(1) << 31)) >> 32); }
};

void blurRows(uint8_t* data, int width, int height, qsizetype stride, int channels, int radius) {
    std::vector<uint8_t> row(size_t(width) * channels);
    Divider divide(2 * radius + 1);
    auto at = [&](int x, int c) { return row[size_t(std::clamp(x, 0, width - 1)) * channels + c]; };
    for (int y = 0; y < height; ++y) {
        uint8_t* line = data + y * stride;
        std::memcpy(row.data(), line, row.size());
        for (int c = 0; c < channels; ++c) {
            uint64_t sum = 0;
            for (int x = -radius; x <= radius; ++x) sum += at(x, c);
            for (int x = 0; x < width; ++x) {
                line[size_t(x) * channels + c] = divide(sum);
                sum += at(x + radius + 1, c);
                sum -= at(x - radius, c);
            }
        }
    }
}

void blurColumns(uint8_t* data, int width, int height, qsizetype stride, int channels, int radius) {
    const size_t rowBytes = size_t(width) * channels;
    std::vector<uint8_t> copy(rowBytes * height);
    for (int y = 0; y < height; ++y) std::memcpy(copy.data() + y * rowBytes, data + y * stride, rowBytes);
    auto source = [&](int y) { return copy.data() + size_t(std::clamp(y, 0, height - 1)) * rowBytes; };
    std::vector<uint64_t> sums(rowBytes, 0);
    for (int y = -radius; y <= radius; ++y) {
        const uint8_t* line = source(y);
        for (size_t i = 0; i < rowBytes; ++i) sums[i] += line[i];
    }
    Divider divide(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = data + y * stride;
        const uint8_t* entering = source(y + radius + 1);
        const uint8_t* leaving = source(y - radius);
        for (size_t i = 0; i < rowBytes; ++i) {
            out[i] = divide(sums[i]);
            sums[i] += entering[i];
            sums[i] -= leaving[i];
        }
    }
}

} // namespace

void blur(QImage& image, double radius) {
    if (!(radius > 0) || !std::isfinite(radius) || image.isNull()) return;
    // Beyond the image's size a wider blur changes next to nothing, and the box widths must stay small integers.
    radius = std::min(radius, double(std::max(image.width(), image.height())));
    int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    if (channels == 4 && image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    uint8_t* data = image.bits();
    for (int boxRadius : boxRadii(radius)) {
        if (boxRadius <= 0) continue;
        blurRows(data, image.width(), image.height(), image.bytesPerLine(), channels, boxRadius);
        blurColumns(data, image.width(), image.height(), image.bytesPerLine(), channels, boxRadius);
    }
}

} // namespace Editor::GaussianBlur
