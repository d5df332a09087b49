#pragma once

// The limit every video decoder of ours decodes under, whatever it decodes (a clip, a facecam, a cover, a single
// frame, a camera's pictures): a picture larger than Platform::FrameSizeLimit takes never costs more than the largest
// one it takes. The library refuses a picture of more than FrameSizeLimit::decoderPixels before it makes anything of
// its size; a decoded picture the limit still refuses (a side past 16384 within those pixels) is refused before
// anything converts it. Either way the decoder's owner learns how large the picture is.
//
// Placed on a decoder's context before the context opens, and kept until the context is freed. Safe from any thread.

#include "Platform/media/libav/RefusedPicture.h"

#include <QSize>

#include <filesystem>
#include <optional>

struct AVCodecContext;
struct AVFrame;

namespace Platform {

class DecoderPictureLimit {
public:
    using Pictures = libav::RefusedPicture::Pictures;

    // With `refused`, the decoder makes no picture at all, and `unmade` tells the size of the first.
    explicit DecoderPictureLimit(AVCodecContext& decoder, Pictures pictures = Pictures::made);

    // The first picture the decoder did not make, at the size it shows at: one the library refused for the limit,
    // or with `refused` any.
    std::optional<QSize> unmade() const { return refusal_.size(); }

    // Whether the limit takes a decoded frame's picture.
    bool takes(const AVFrame& frame) const;

    // Throws PictureTooLarge, naming `file`, when the decoder did not make a picture for its size, or when `frame` is
    // one the limit refuses.
    void check(const std::filesystem::path& file) const;
    void check(const AVFrame& frame, const std::filesystem::path& file) const;

private:
    libav::RefusedPicture refusal_;
};

} // namespace Platform
