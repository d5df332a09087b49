#include "Platform/media/libav/RefusedPicture.h"

#include "Platform/media/libav/RowStride.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>

namespace Platform::libav {
namespace {

// The library's own words when a picture passes a decoder's limit (libavutil's image size check); the two numbers
// that follow them are the picture's width and height.
constexpr char refusalLine[] = "Picture size %ux%u ";

std::mutex registryLock;
// Every RefusedPicture alive; a decoder's `opaque` names one only while it is here. Kept for the process, so that a
// line a decoder's thread logs while the process ends finds it still there.
std::set<RefusedPicture*>& registry() {
    static auto* const watching = new std::set<RefusedPicture*>;
    return *watching;
}

// The decoder whose context a line was logged for: the line's own context, or the one it names as its parent.
const AVCodecContext* decoderOf(void* logContext) {
    for (int depth = 0; logContext && depth < 2; ++depth) {
        const AVClass* kind = *static_cast<const AVClass* const*>(logContext);
        if (!kind) return nullptr;
        if (kind == avcodec_get_class()) return static_cast<const AVCodecContext*>(logContext);
        if (kind->parent_log_context_offset <= 0) return nullptr;
        logContext =
            *reinterpret_cast<void* const*>(static_cast<const char*>(logContext) + kind->parent_log_context_offset);
    }
    return nullptr;
}

} // namespace

RefusedPicture::RefusedPicture(AVCodecContext& decoder, Pictures pictures) {
    {
        std::lock_guard lock(registryLock);
        registry().insert(this);
    }
    decoder.opaque = this;
    if (pictures == Pictures::refused) decoder.get_buffer2 = refuse;
}

RefusedPicture::~RefusedPicture() {
    std::lock_guard lock(registryLock);
    registry().erase(this);
}

std::optional<QSize> RefusedPicture::size() const {
    std::lock_guard lock(registryLock);
    return size_;
}

void RefusedPicture::keep(const AVCodecContext& decoder, QSize size) {
    std::lock_guard lock(registryLock);
    auto* watch = static_cast<RefusedPicture*>(decoder.opaque);
    if (!registry().contains(watch) || watch->size_) return;
    watch->size_ = size;
}

int RefusedPicture::refuse(AVCodecContext* decoder, AVFrame*, int) {
    keep(*decoder, QSize(decoder->width, decoder->height));
    return AVERROR(EINVAL);
}

void RefusedPicture::notice(void* logContext, const char* format, va_list arguments) {
    if (!format || std::strncmp(format, refusalLine, sizeof refusalLine - 1) != 0) return;
    const AVCodecContext* decoder = decoderOf(logContext);
    if (!decoder || !decoder->opaque) return;
    va_list numbers;
    va_copy(numbers, arguments);
    const unsigned width = va_arg(numbers, unsigned);
    const unsigned height = va_arg(numbers, unsigned);
    va_end(numbers);
    auto side = [](unsigned pixels) { return int(std::min<unsigned>(pixels, std::numeric_limits<int>::max())); };
    QSize size(side(width), side(height));
    // The check measured the picture at the stride of its rows: a width named less than the stride's alignment past
    // the decoder's own is that width.
    if (decoder->width > 0 && decoder->height == size.height() && size.width() > decoder->width &&
        size.width() - decoder->width < RowStride::largestAlignment)
        size.setWidth(decoder->width);
    keep(*decoder, size);
}

} // namespace Platform::libav
