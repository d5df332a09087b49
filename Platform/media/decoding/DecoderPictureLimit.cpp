#include "Platform/media/decoding/DecoderPictureLimit.h"

#include "Platform/media/libav/MediaLibrary.h"
#include "Platform/media/pictures/FrameSizeLimit.h"
#include "Platform/media/pictures/PictureTooLarge.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Platform {

DecoderPictureLimit::DecoderPictureLimit(AVCodecContext& decoder, Pictures pictures) : refusal_(decoder, pictures) {
    // The library tells the size of a picture it refuses only in its log, which its handler hands to the refusal.
    prepareMediaLibrary();
    decoder.max_pixels = FrameSizeLimit::decoderPixels;
}

void DecoderPictureLimit::check(const std::filesystem::path& file) const {
    if (auto size = unmade(); size && !FrameSizeLimit::admits(size->width(), size->height()))
        throw PictureTooLarge(file, size->width(), size->height());
}

bool DecoderPictureLimit::takes(const AVFrame& frame) const {
    return FrameSizeLimit::admits(frame.width, frame.height);
}

void DecoderPictureLimit::check(const AVFrame& frame, const std::filesystem::path& file) const {
    if (!takes(frame)) throw PictureTooLarge(file, frame.width, frame.height);
}

} // namespace Platform
