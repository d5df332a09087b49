#include "Platform/media/pictures/DecodedPicture.h"

#include "Platform/media/libav/Libav.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <cstdint>

namespace Platform {
namespace {

const libyuv::YuvConstants& matrixOf(const AVFrame& frame) {
    bool full = frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P;
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
        return full ? libyuv::kYuvF709Constants : libyuv::kYuvH709Constants;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return full ? libyuv::kYuvV2020Constants : libyuv::kYuv2020Constants;
    default:
        return full ? libyuv::kYuvJPEGConstants : libyuv::kYuvI601Constants;
    }
}

int chromaSide(int luma) { return (luma + 1) / 2; }

} // namespace

DecodedPicture DecodedPicture::sharing(const AVFrame& frame) {
    bool planar420 = frame.format == AV_PIX_FMT_YUV420P || frame.format == AV_PIX_FMT_YUVJ420P;
    DecodedPicture picture;
    if (!planar420 || frame.width < 2 || frame.height < 2) return picture;
    FramePtr shared(av_frame_clone(&frame));
    if (!shared) throw std::bad_alloc();
    picture.frame_ = std::move(shared);
    return picture;
}

int DecodedPicture::width() const { return frame_ ? frame_->width : 0; }
int DecodedPicture::height() const { return frame_ ? frame_->height : 0; }

void DecodedPicture::drawBgra(QRect source, unsigned char* pixels, int bytesPerRow, QSize size,
                              std::vector<unsigned char>& scratch) const {
    if (!frame_ || !pixels || size.isEmpty()) return;
    source &= QRect(0, 0, frame_->width, frame_->height);
    if (source.isEmpty()) return;
    const AVFrame& frame = *frame_;
    const std::uint8_t* planes[3];
    int strides[3];
    // Scaled, a source starting on an odd pixel takes its chroma from the sample it starts in: half a sample off
    // at most, which only the colour's edges show.
    for (int plane = 0; plane < 3; ++plane) {
        int x = plane == 0 ? source.x() : source.x() / 2;
        int y = plane == 0 ? source.y() : source.y() / 2;
        strides[plane] = frame.linesize[plane];
        planes[plane] = frame.data[plane] + std::ptrdiff_t(y) * strides[plane] + x;
    }
    const libyuv::YuvConstants& matrix = matrixOf(frame);
    if (source.size() != size) {
        // Scaled in YUV first, where a pixel is a byte and the chroma a quarter of them, then converted unscaled.
        const int width = size.width(), height = size.height();
        const int chromaWidth = chromaSide(width), chromaHeight = chromaSide(height);
        const std::size_t lumaBytes = std::size_t(width) * std::size_t(height);
        const std::size_t chromaBytes = std::size_t(chromaWidth) * std::size_t(chromaHeight);
        scratch.resize(lumaBytes + 2 * chromaBytes);
        std::uint8_t* y = scratch.data();
        std::uint8_t* u = y + lumaBytes;
        std::uint8_t* v = u + chromaBytes;
        libyuv::I420Scale(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], source.width(),
                          source.height(), y, width, u, chromaWidth, v, chromaWidth, width, height, libyuv::kFilterBox);
        planes[0] = y;
        planes[1] = u;
        planes[2] = v;
        strides[0] = width;
        strides[1] = strides[2] = chromaWidth;
    }
    if (source.size() != size) {
        libyuv::I420ToARGBMatrix(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2], pixels,
                                 bytesPerRow, &matrix, size.width(), size.height());
        return;
    }
    // Unscaled, the conversion reads one chroma sample for each two by two pixels from the first: a source on an odd
    // row or column has its first row or column converted alone, so that the rest starts on a sample's edge.
    const int firstRow = source.y() % 2, firstColumn = source.x() % 2;
    auto convert = [&](int column, int row, int width, int height) {
        if (width <= 0 || height <= 0) return;
        const int x = source.x() + column, y = source.y() + row;
        libyuv::I420ToARGBMatrix(frame.data[0] + std::ptrdiff_t(y) * frame.linesize[0] + x, frame.linesize[0],
                                 frame.data[1] + std::ptrdiff_t(y / 2) * frame.linesize[1] + x / 2, frame.linesize[1],
                                 frame.data[2] + std::ptrdiff_t(y / 2) * frame.linesize[2] + x / 2, frame.linesize[2],
                                 pixels + std::ptrdiff_t(row) * bytesPerRow + std::ptrdiff_t(column) * 4, bytesPerRow,
                                 &matrix, width, height);
    };
    const int width = source.width(), height = source.height();
    convert(0, 0, firstColumn, firstRow);
    convert(firstColumn, 0, width - firstColumn, firstRow);
    convert(0, firstRow, firstColumn, height - firstRow);
    convert(firstColumn, firstRow, width - firstColumn, height - firstRow);
}

} // namespace Platform
