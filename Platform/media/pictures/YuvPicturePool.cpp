#include "Platform/media/pictures/YuvPicturePool.h"

#include "Platform/media/libav/Libav.h"

#include <mutex>
#include <new>
#include <stdexcept>

namespace Platform {

namespace {

// Rows start on a cache line, so vector loads and stores never straddle two.
constexpr int rowAlignment = 64;

int alignedRow(int bytes) { return (bytes + rowAlignment - 1) / rowAlignment * rowAlignment; }

struct PoolDeleter {
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};

} // namespace

struct YuvPicturePool::Impl {
    std::mutex mutex;
    int width = 0;  // guarded by mutex
    int height = 0; // guarded by mutex
    // Buffers of one picture size; a picture of another size starts a new pool. The old one is freed once its
    // last buffer comes back.
    std::unique_ptr<AVBufferPool, PoolDeleter> pool; // guarded by mutex

    AVBufferRef* buffer(int w, int h, std::size_t bytes) {
        std::lock_guard lock(mutex);
        if (!pool || w != width || h != height) {
            // Not zeroed: every sample is written before anyone reads it.
            pool.reset(av_buffer_pool_init(bytes, av_buffer_alloc));
            if (!pool) throw std::bad_alloc();
            width = w;
            height = h;
        }
        return av_buffer_pool_get(pool.get());
    }
};

YuvPicturePool::YuvPicturePool() : impl_(std::make_unique<Impl>()) {}
YuvPicturePool::~YuvPicturePool() = default;

YuvPicture YuvPicturePool::take(int width, int height) {
    if (width < 2 || height < 2 || width % 2 || height % 2 || width > 1 << 16 || height > 1 << 16)
        throw std::invalid_argument("a YUV 4:2:0 picture needs an even size of at least 2 x 2");
    const int lumaRow = alignedRow(width), chromaRow = alignedRow(width / 2);
    const std::size_t lumaBytes = std::size_t(lumaRow) * std::size_t(height);
    const std::size_t chromaBytes = std::size_t(chromaRow) * std::size_t(height / 2);
    AVBufferRef* buffer = impl_->buffer(width, height, lumaBytes + 2 * chromaBytes + rowAlignment);
    if (!buffer) throw std::bad_alloc();
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        av_buffer_unref(&buffer);
        throw std::bad_alloc();
    }
    frame->buf[0] = buffer;
    auto* start = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(buffer->data) + rowAlignment - 1) /
                                                  rowAlignment * rowAlignment);
    frame->data[0] = start;
    frame->data[1] = start + lumaBytes;
    frame->data[2] = start + lumaBytes + chromaBytes;
    frame->linesize[0] = lumaRow;
    frame->linesize[1] = frame->linesize[2] = chromaRow;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    return YuvPicture::adopting(frame);
}

} // namespace Platform
