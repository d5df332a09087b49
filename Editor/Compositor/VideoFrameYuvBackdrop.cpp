#include "Editor/Compositor/VideoFrameYuvBackdrop.h"

#include "Editor/Compositor/LentPixels.h"
#include "Platform/media/pictures/BgraToYuv420.h"

#include <cstring>

namespace Editor {
namespace {

bool even(int value) { return value % 2 == 0; }

// The matrix the encoder converts a styled frame with.
const Platform::BgraToYuv420& bt709Converter() {
    static const Platform::BgraToYuv420 converter = Platform::BgraToYuv420::bt709();
    return converter;
}

// The coverage of every pixel of the picture rectangle: whole except where the rounded corners cut it.
std::vector<std::uint8_t> coverageMap(const VideoFrameBackdrop& backdrop) {
    const QRect& pixels = backdrop.videoPixels;
    std::vector<std::uint8_t> coverage(std::size_t(pixels.width()) * std::size_t(pixels.height()), 255);
    for (const auto& edge : backdrop.edges)
        coverage[std::size_t(edge.y - pixels.y()) * std::size_t(pixels.width()) + std::size_t(edge.x - pixels.x())] =
            edge.coverage;
    return coverage;
}

std::vector<VideoFrameYuvBackdrop::EdgeSample> chromaEdgesOf(const VideoFrameBackdrop& backdrop) {
    const QRect& pixels = backdrop.videoPixels;
    std::vector<std::uint8_t> coverage = coverageMap(backdrop);
    auto at = [&](int x, int y) { return unsigned(coverage[std::size_t(y) * std::size_t(pixels.width()) + x]); };
    std::vector<VideoFrameYuvBackdrop::EdgeSample> edges;
    for (int y = 0; y < pixels.height(); y += 2)
        for (int x = 0; x < pixels.width(); x += 2) {
            unsigned sum = at(x, y) + at(x + 1, y) + at(x, y + 1) + at(x + 1, y + 1);
            if (sum < 4 * 255)
                edges.push_back({(pixels.x() + x) / 2, (pixels.y() + y) / 2, std::uint8_t((sum + 2) / 4)});
        }
    return edges;
}

void blend(std::uint8_t* plane, int bytesPerRow, const std::uint8_t* base, int baseBytesPerRow,
           const std::vector<VideoFrameYuvBackdrop::EdgeSample>& edges) {
    for (const auto& edge : edges) {
        std::uint8_t& out = plane[std::size_t(edge.y) * std::size_t(bytesPerRow) + std::size_t(edge.x)];
        unsigned behind = base[std::size_t(edge.y) * std::size_t(baseBytesPerRow) + std::size_t(edge.x)];
        unsigned keep = edge.coverage;
        out = std::uint8_t((out * keep + behind * (255 - keep) + 127) / 255);
    }
}

} // namespace

VideoFrameYuvBackdrop VideoFrameYuvBackdrop::make(const VideoFrameBackdrop& backdrop) {
    VideoFrameYuvBackdrop yuv;
    const QImage& base = backdrop.base;
    const QRect& pixels = backdrop.videoPixels;
    if (base.isNull() || !even(base.width()) || !even(base.height()) || pixels.isEmpty() || !even(pixels.x()) ||
        !even(pixels.y()) || !even(pixels.width()) || !even(pixels.height()) ||
        !QRect(QPoint(0, 0), base.size()).contains(pixels))
        return yuv;
    Platform::PixelBuffer source = lentPixels(base);
    Platform::BgraToYuv420::Planes out;
    for (int plane = 0; plane < 3; ++plane) {
        int width = plane == 0 ? base.width() : base.width() / 2;
        int height = plane == 0 ? base.height() : base.height() / 2;
        yuv.bytesPerRow[plane] = width;
        yuv.planes[plane].resize(std::size_t(width) * std::size_t(height));
        out.data[plane] = yuv.planes[plane].data();
        out.bytesPerRow[plane] = width;
    }
    bt709Converter().convertWhole(source, out);
    for (const auto& edge : backdrop.edges) yuv.lumaEdges.push_back({edge.x, edge.y, edge.coverage});
    yuv.chromaEdges = chromaEdgesOf(backdrop);
    yuv.videoPixels = pixels;
    yuv.frameSize = base.size();
    return yuv;
}

void VideoFrameYuvBackdrop::draw(Platform::YuvPicture& output, const Platform::YuvPicture& picture) const {
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int width = frameSize.width() >> shift, height = frameSize.height() >> shift;
        const int left = videoPixels.x() >> shift, top = videoPixels.y() >> shift;
        const int shown = videoPixels.width() >> shift, rows = videoPixels.height() >> shift;
        const std::uint8_t* base = planes[plane].data();
        std::uint8_t* out = output.planeToFill(plane);
        const int outRow = output.bytesPerRow(plane), baseRow = bytesPerRow[plane];
        for (int y = 0; y < height; ++y) {
            std::uint8_t* target = out + std::size_t(y) * std::size_t(outRow);
            const std::uint8_t* behind = base + std::size_t(y) * std::size_t(baseRow);
            if (y < top || y >= top + rows) {
                std::memcpy(target, behind, std::size_t(width));
                continue;
            }
            const std::uint8_t* shownRow =
                picture.plane(plane) + std::size_t(y - top) * std::size_t(picture.bytesPerRow(plane));
            std::memcpy(target, behind, std::size_t(left));
            std::memcpy(target + left, shownRow, std::size_t(shown));
            std::memcpy(target + left + shown, behind + left + shown, std::size_t(width - left - shown));
        }
        blend(out, outRow, base, baseRow, plane == 0 ? lumaEdges : chromaEdges);
    }
}

} // namespace Editor
