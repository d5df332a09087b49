#include "Platform/media/FrameConverter.h"

#include "Platform/media/Libav.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace Platform {
namespace {

// Rows of context converted around each band of changed rows. The chroma rows of 4:2:0 are filtered from a few
// luma rows around them, and a band's first and last chroma rows are filtered as if the picture ended there;
// with this margin every chroma row that a changed row reaches lies well inside its band.
constexpr int margin = 8;
// Band heights are rounded up to this, so a moving change reuses the same few converters.
constexpr int bandStep = 16;
// More changed rows than this share of the picture are converted whole: one pass is cheaper than many bands.
constexpr int wholeShareNumerator = 3;
constexpr int wholeShareDenominator = 4;
constexpr std::size_t maxBandScalers = 8;

int alignDown(int value, int step) { return value / step * step; }
int alignUp(int value, int step) { return (value + step - 1) / step * step; }

struct Band {
    int first = 0; // converted rows
    int end = 0;
    std::vector<PixelChanges::Rows> kept; // the changed rows inside it
};

} // namespace

struct FrameConverter::Impl {
    int width;
    int height;
    Matrix matrix;
    ScalerPtr whole;
    int wholeSourceWidth = 0;
    int wholeSourceHeight = 0;
    std::map<int, ScalerPtr> bandScalers; // by band height
    FramePtr picture;
    FramePtr scratch;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> last; // run and frame converted last

    Impl(int w, int h, Matrix m) : width(w), height(h), matrix(m), picture(yuvFrame(w, h)) {}

    static FramePtr yuvFrame(int w, int h) {
        FramePtr frame(libav::checkAllocated(av_frame_alloc(), "allocate a video frame"));
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = w;
        frame->height = h;
        libav::check(av_frame_get_buffer(frame.get(), 0), "allocate a video frame");
        return frame;
    }

    SwsContext* makeScaler(int sourceWidth, int sourceHeight, int outputHeight) const {
        SwsContext* scaler =
            libav::checkAllocated(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, width, outputHeight,
                                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr),
                                  "convert a frame");
        const int* coefficients = sws_getCoefficients(matrix == Matrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
        // Full-range RGB in, limited-range YCbCr out, with the matrix the stream is (or is assumed to be) tagged.
        sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
        return scaler;
    }

    void convertWhole(const PixelBuffer& source, AVFrame& picture) {
        if (!whole || wholeSourceWidth != source.width || wholeSourceHeight != source.height) {
            whole.reset(makeScaler(source.width, source.height, height));
            wholeSourceWidth = source.width;
            wholeSourceHeight = source.height;
        }
        const uint8_t* planes[4] = {source.bytes.get(), nullptr, nullptr, nullptr};
        const int strides[4] = {source.bytesPerRow, 0, 0, 0};
        sws_scale(whole.get(), planes, strides, 0, source.height, picture.data, picture.linesize);
    }

    SwsContext* bandScaler(int bandHeight) {
        auto found = bandScalers.find(bandHeight);
        if (found != bandScalers.end()) return found->second.get();
        if (bandScalers.size() >= maxBandScalers) bandScalers.clear();
        return bandScalers.emplace(bandHeight, ScalerPtr(makeScaler(width, bandHeight, bandHeight)))
            .first->second.get();
    }

    AVFrame& scratchFrame() {
        if (!scratch) scratch = yuvFrame(width, height);
        return *scratch;
    }

    // The encoder may still hold the picture it was given last; writing then goes to a copy.
    AVFrame& writablePicture() {
        libav::check(av_frame_make_writable(picture.get()), "convert a frame");
        return *picture;
    }

    // The changed rows grouped into bands with their context, or nothing when converting whole is cheaper.
    std::optional<std::vector<Band>> bands(const std::vector<PixelChanges::Rows>& rows) const {
        std::vector<Band> result;
        int converted = 0;
        for (PixelChanges::Rows changed : rows) {
            changed.first = std::clamp(changed.first, 0, height);
            changed.end = std::clamp(changed.end, changed.first, height);
            if (changed.first == changed.end) continue;
            int first = std::max(0, alignDown(changed.first - margin, 2));
            int end = std::min(height, alignUp(changed.end + margin, 2));
            if (!result.empty() && first <= result.back().end + bandStep) {
                converted -= result.back().end - result.back().first;
                result.back().end = std::max(result.back().end, end);
                result.back().kept.push_back(changed);
            } else {
                result.push_back({first, end, {changed}});
            }
            Band& band = result.back();
            // A standard height, moved up where it would run past the bottom.
            const int bandHeight = alignUp(band.end - band.first, bandStep);
            if (bandHeight >= height) return std::nullopt;
            band.end = band.first + bandHeight;
            if (band.end > height) {
                band.first = height - bandHeight;
                band.end = height;
            }
            converted += band.end - band.first;
        }
        if (converted * wholeShareDenominator > height * wholeShareNumerator) return std::nullopt;
        return result;
    }

    void convertBand(const PixelBuffer& source, const Band& band, AVFrame& picture) {
        AVFrame& out = scratchFrame();
        const int bandHeight = band.end - band.first;
        const uint8_t* planes[4] = {source.row(band.first), nullptr, nullptr, nullptr};
        const int strides[4] = {source.bytesPerRow, 0, 0, 0};
        sws_scale(bandScaler(bandHeight), planes, strides, 0, bandHeight, out.data, out.linesize);
        const int chromaRows = height / 2;
        for (const PixelChanges::Rows& kept : band.kept) {
            copyRows(out, picture, 0, kept.first, kept.end, band.first, width);
            const int first = std::max(0, kept.first / 2 - 2);
            const int end = std::min(chromaRows, (kept.end + 1) / 2 + 2);
            for (int plane : {1, 2}) copyRows(out, picture, plane, first, end, band.first / 2, width / 2);
        }
    }

    // Rows [first, end) of `plane`, from `out` (whose row 0 is picture row `offset`) into `picture`.
    static void copyRows(const AVFrame& out, AVFrame& picture, int plane, int first, int end, int offset, int bytes) {
        for (int y = first; y < end; ++y)
            std::memcpy(picture.data[plane] + std::ptrdiff_t(y) * picture.linesize[plane],
                        out.data[plane] + std::ptrdiff_t(y - offset) * out.linesize[plane], std::size_t(bytes));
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
        if (d.last->second == changes->frame) return 0;
        if (d.last->second + 1 == changes->frame) {
            convertRows(source, changes->rows);
            d.last = {changes->run, changes->frame};
            int rows = 0;
            for (const auto& changed : changes->rows) rows += changed.end - changed.first;
            return rows;
        }
    }
    d.convertWhole(source, d.writablePicture());
    if (sameSize && changes)
        d.last = {changes->run, changes->frame};
    else
        d.last.reset();
    return d.height;
}

AVFrame& FrameConverter::picture() { return *impl_->picture; }

void FrameConverter::forget() { impl_->last.reset(); }

FrameConverter::Plane FrameConverter::plane(int index) const {
    const AVFrame& picture = *impl_->picture;
    const int shift = index == 0 ? 0 : 1;
    return {picture.data[index], picture.linesize[index], impl_->width >> shift, impl_->height >> shift};
}

void FrameConverter::convertRows(const PixelBuffer& source, const std::vector<PixelChanges::Rows>& rows) {
    Impl& d = *impl_;
    AVFrame& picture = d.writablePicture();
    auto bands = d.bands(rows);
    if (!bands) return d.convertWhole(source, picture);
    for (const Band& band : *bands) d.convertBand(source, band, picture);
}

} // namespace Platform
