#include "Platform/media/pictures/FrameConverter.h"

#include "Platform/media/libav/Libav.h"
#include "Platform/media/pictures/BgraToYuv420.h"
#include "Platform/media/pictures/ChangedRowsCopy.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace Platform {
namespace {

BgraToYuv420 conversion(FrameConverter::Matrix matrix) {
    return matrix == FrameConverter::Matrix::bt709 ? BgraToYuv420::bt709() : BgraToYuv420::bt601();
}

} // namespace

struct FrameConverter::Impl {
    int width;
    int height;
    Matrix matrix;
    BgraToYuv420 rows;
    ScalerPtr scaler; // only for frames of another size
    int scalerSourceWidth = 0;
    int scalerSourceHeight = 0;
    FramePtr picture;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> last; // run and frame converted last
    std::optional<std::vector<PixelChanges::Rows>> changedSincePrevious;

    Impl(int w, int h, Matrix m) : width(w), height(h), matrix(m), rows(conversion(m)), picture(yuvFrame(w, h)) {}

    static FramePtr yuvFrame(int w, int h) {
        FramePtr frame(libav::checkAllocated(av_frame_alloc(), "allocate a video frame"));
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = w;
        frame->height = h;
        libav::checkCall("allocate a video frame", [&] { return av_frame_get_buffer(frame.get(), 0); });
        // Written now, as the encoder opens, rather than by the first conversion: each fresh page costs a fault, and
        // at 1080p the picture's 760 of them made a take's first frame several frame intervals late.
        for (int plane = 0; plane < 3 && frame->data[plane]; ++plane)
            std::memset(frame->data[plane], 0,
                        std::size_t(frame->linesize[plane]) * std::size_t(plane ? (h + 1) / 2 : h));
        return frame;
    }

    static BgraToYuv420::Planes planes(AVFrame& picture) {
        return {{picture.data[0], picture.data[1], picture.data[2]},
                {picture.linesize[0], picture.linesize[1], picture.linesize[2]}};
    }

    SwsContext* makeScaler(int sourceWidth, int sourceHeight) const {
        SwsContext* made =
            libav::checkAllocated(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, width, height,
                                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr),
                                  "convert a frame");
        const int* coefficients = sws_getCoefficients(matrix == Matrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
        // Full-range RGB in, limited-range YCbCr out, with the matrix the stream is (or is assumed to be) tagged.
        sws_setColorspaceDetails(made, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
        return made;
    }

    void convertWhole(const PixelBuffer& source, AVFrame& out) {
        if (source.width == width && source.height == height) return rows.convertWhole(source, planes(out));
        if (!scaler || scalerSourceWidth != source.width || scalerSourceHeight != source.height) {
            scaler.reset(makeScaler(source.width, source.height));
            scalerSourceWidth = source.width;
            scalerSourceHeight = source.height;
        }
        const uint8_t* sourcePlanes[4] = {source.bytes.get(), nullptr, nullptr, nullptr};
        const int strides[4] = {source.bytesPerRow, 0, 0, 0};
        sws_scale(scaler.get(), sourcePlanes, strides, 0, source.height, out.data, out.linesize);
    }
};

FrameConverter::FrameConverter(int width, int height, Matrix matrix)
    : impl_(std::make_unique<Impl>(width, height, matrix)) {}

FrameConverter::~FrameConverter() = default;

int FrameConverter::convert(const PixelBuffer& source) {
    Impl& d = *impl_;
    const bool sameSize = source.width == d.width && source.height == d.height;
    const PixelChanges* changes = source.changes.get();
    if (sameSize && changes && d.last && d.last->first == changes->run) {
        if (d.last->second == changes->frame) {
            d.changedSincePrevious.emplace();
            return 0;
        }
        if (d.last->second + 1 == changes->frame) {
            convertRows(source, changes->rows);
            d.last = {changes->run, changes->frame};
            d.changedSincePrevious = changes->rows;
            int rows = 0;
            for (const auto& changed : changes->rows) rows += changed.end - changed.first;
            return rows;
        }
    }
    if (ChangedRowsCopy::isCopy(source))
        throw MediaError("convert a frame", "a copy of a frame's changes came without the frame before it");
    d.convertWhole(source, *d.picture);
    d.changedSincePrevious.reset();
    if (sameSize && changes)
        d.last = {changes->run, changes->frame};
    else
        d.last.reset();
    return d.height;
}

const AVFrame& FrameConverter::picture() const { return *impl_->picture; }

const std::optional<std::vector<PixelChanges::Rows>>& FrameConverter::changedSincePrevious() const {
    return impl_->changedSincePrevious;
}

FrameConverter::Plane FrameConverter::plane(int index) const {
    const AVFrame& picture = *impl_->picture;
    const int shift = index == 0 ? 0 : 1;
    return {picture.data[index], picture.linesize[index], impl_->width >> shift, impl_->height >> shift};
}

void FrameConverter::convertRows(const PixelBuffer& source, const std::vector<PixelChanges::Rows>& rows) {
    Impl& d = *impl_;
    d.changedSincePrevious.reset();
    const BgraToYuv420::Planes out = Impl::planes(*d.picture);
    for (const PixelChanges::Rows& changed : rows)
        d.rows.convert(source, out, {changed.first, changed.end, changed.left, changed.right});
}

} // namespace Platform
