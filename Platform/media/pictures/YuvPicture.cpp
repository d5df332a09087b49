#include "Platform/media/pictures/YuvPicture.h"

#include "Platform/media/libav/Libav.h"

namespace Platform {

YuvPicture YuvPicture::sharing(const AVFrame& frame) {
    // Untagged pictures are read with the BT.601 matrix elsewhere, so only a tagged BT.709 one passes unchanged.
    bool passes = frame.format == AV_PIX_FMT_YUV420P && frame.colorspace == AVCOL_SPC_BT709 &&
                  frame.color_range != AVCOL_RANGE_JPEG && frame.width >= 2 && frame.height >= 2 &&
                  frame.width % 2 == 0 && frame.height % 2 == 0;
    YuvPicture picture;
    if (!passes) return picture;
    AVFrame* shared = av_frame_clone(&frame);
    if (!shared) throw std::bad_alloc();
    return adopting(shared);
}

YuvPicture YuvPicture::adopting(AVFrame* frame) {
    YuvPicture picture;
    picture.frame_ = FramePtr(frame);
    return picture;
}

int YuvPicture::width() const { return frame_ ? frame_->width : 0; }
int YuvPicture::height() const { return frame_ ? frame_->height : 0; }
const unsigned char* YuvPicture::plane(int index) const { return frame_->data[index]; }
int YuvPicture::bytesPerRow(int index) const { return frame_->linesize[index]; }
unsigned char* YuvPicture::planeToFill(int index) { return frame_->data[index]; }

} // namespace Platform
