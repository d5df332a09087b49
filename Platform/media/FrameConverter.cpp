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
// The same for columns, where chroma is made from pairs of pixels. A band's columns start on a multiple of the
// step, so its rows are as aligned in memory as the picture's, as the scaler's vector code wants them.
constexpr int columnMargin = 16;
constexpr int columnStep = 16;
// More changed pixels than this share of the picture are converted whole: one pass is cheaper than many bands.
constexpr int wholeShareNumerator = 3;
constexpr int wholeShareDenominator = 4;
constexpr std::size_t maxBandScalers = 8;

int alignDown(int value, int step) { return value / step * step; }
int alignUp(int value, int step) { return (value + step - 1) / step * step; }

struct Band {
    int first = 0; // converted rows
    int end = 0;
    int left = 0; // converted columns
    int right = 0;
    std::vector<PixelChanges::Rows> kept; // the changed rows inside it, with their columns
};

} // namespace

struct FrameConverter::Impl {
    int width;
    int height;
    Matrix matrix;
    ScalerPtr whole;
    int wholeSourceWidth = 0;
    int wholeSourceHeight = 0;
    std::map<std::pair<int, int>, ScalerPtr> bandScalers; // by band width and height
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

    SwsContext* makeScaler(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight) const {
        SwsContext* scaler =
            libav::checkAllocated(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, outputWidth, outputHeight,
                                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr),
                                  "convert a frame");
        const int* coefficients = sws_getCoefficients(matrix == Matrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
        // Full-range RGB in, limited-range YCbCr out, with the matrix the stream is (or is assumed to be) tagged.
        sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
        return scaler;
    }

    void convertWhole(const PixelBuffer& source, AVFrame& picture) {
        if (!whole || wholeSourceWidth != source.width || wholeSourceHeight != source.height) {
            whole.reset(makeScaler(source.width, source.height, width, height));
            wholeSourceWidth = source.width;
            wholeSourceHeight = source.height;
        }
        const uint8_t* planes[4] = {source.bytes.get(), nullptr, nullptr, nullptr};
        const int strides[4] = {source.bytesPerRow, 0, 0, 0};
        sws_scale(whole.get(), planes, strides, 0, source.height, picture.data, picture.linesize);
    }

    SwsContext* bandScaler(int bandWidth, int bandHeight) {
        const std::pair size{bandWidth, bandHeight};
        auto found = bandScalers.find(size);
        if (found != bandScalers.end()) return found->second.get();
        if (bandScalers.size() >= maxBandScalers) bandScalers.clear();
        return bandScalers.emplace(size, ScalerPtr(makeScaler(bandWidth, bandHeight, bandWidth, bandHeight)))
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
        for (PixelChanges::Rows changed : rows) {
            changed.first = std::clamp(changed.first, 0, height);
            changed.end = std::clamp(changed.end, changed.first, height);
            changed.left = std::clamp(changed.left, 0, width);
            changed.right = std::clamp(changed.right, changed.left, width);
            if (changed.first == changed.end || changed.left == changed.right) continue;
            int first = std::max(0, alignDown(changed.first - margin, 2));
            int end = std::min(height, alignUp(changed.end + margin, 2));
            if (!result.empty() && first <= result.back().end + bandStep) {
                result.back().end = std::max(result.back().end, end);
                result.back().kept.push_back(changed);
            } else {
                result.push_back({first, end, 0, width, {changed}});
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
        }
        int64_t converted = 0;
        for (Band& band : result) {
            placeColumns(band);
            converted += int64_t(band.end - band.first) * (band.right - band.left);
        }
        if (converted * wholeShareDenominator > int64_t(width) * height * wholeShareNumerator) return std::nullopt;
        return result;
    }

    // The columns of a band: those its changes reach, with their context, on aligned edges.
    void placeColumns(Band& band) const {
        int left = width, right = 0;
        for (const PixelChanges::Rows& kept : band.kept) {
            left = std::min(left, kept.left);
            right = std::max(right, kept.right);
        }
        band.left = std::max(0, alignDown(left - columnMargin, columnStep));
        band.right = std::min(width, alignUp(right + columnMargin, columnStep));
    }

    void convertBand(const PixelBuffer& source, const Band& band, AVFrame& picture) {
        AVFrame& out = scratchFrame();
        const int bandWidth = band.right - band.left, bandHeight = band.end - band.first;
        const uint8_t* planes[4] = {source.row(band.first) + std::size_t(band.left) * 4, nullptr, nullptr, nullptr};
        const int strides[4] = {source.bytesPerRow, 0, 0, 0};
        sws_scale(bandScaler(bandWidth, bandHeight), planes, strides, 0, bandHeight, out.data, out.linesize);
        for (const PixelChanges::Rows& kept : band.kept) {
            copyBlock(out, picture, 0, {kept.first, kept.end, kept.left, kept.right}, band.first, band.left);
            // The chroma samples a changed pixel reaches through the 4:2:0 filters.
            const Block chroma{std::max(0, kept.first / 2 - 2), std::min(height / 2, (kept.end + 1) / 2 + 2),
                               std::max(0, kept.left / 2 - 2), std::min(width / 2, (kept.right + 1) / 2 + 2)};
            for (int plane : {1, 2}) copyBlock(out, picture, plane, chroma, band.first / 2, band.left / 2);
        }
    }

    struct Block {
        int first, end;  // rows
        int left, right; // columns
    };
    // `block` of `plane`, from `out` (whose top-left sample is the picture's at row `top`, column `left`) into
    // `picture`.
    static void copyBlock(const AVFrame& out, AVFrame& picture, int plane, const Block& block, int top, int left) {
        for (int y = block.first; y < block.end; ++y)
            std::memcpy(picture.data[plane] + std::ptrdiff_t(y) * picture.linesize[plane] + block.left,
                        out.data[plane] + std::ptrdiff_t(y - top) * out.linesize[plane] + (block.left - left),
                        std::size_t(block.right - block.left));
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
