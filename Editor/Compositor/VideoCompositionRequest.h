#pragma once

// What the media model hands a video compositor for one output frame, and the instruction protocol it reads off
// every instruction of a video composition. The compositor answers a request with a finished frame or an error.

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/pictures/DecodedPicture.h"
#include "Platform/media/pictures/YuvPicture.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Editor {

struct VideoCompositionTimeRange {
    Platform::MediaTime start = Platform::MediaTime::zero();
    Platform::MediaTime duration = Platform::MediaTime::zero();

    bool operator==(const VideoCompositionTimeRange&) const = default;
};

// Track ids are 32-bit; 0 is the invalid track id.
inline constexpr int32_t invalidTrackID = 0;

// The properties the media model reads off any instruction of a video composition.
class VideoCompositionInstruction {
public:
    virtual ~VideoCompositionInstruction() = default;

    virtual VideoCompositionTimeRange timeRange() const = 0;
    virtual bool enablePostProcessing() const = 0;
    // True when every frame must be drawn anew even where the source does not change.
    virtual bool containsTweening() const = 0;
    // The tracks whose frames each request must carry; none when the instruction does not say.
    virtual std::optional<std::vector<int32_t>> requiredSourceTrackIDs() const = 0;
    // A track whose frames are passed through untouched, or `invalidTrackID`.
    virtual int32_t passthroughTrackID() const = 0;
};

struct VideoCompositionRequest {
    std::shared_ptr<const VideoCompositionInstruction> instruction;
    // Source frames by composition track id, as decoded (the instruction's transforms turn them upright). BGRA in
    // memory is QImage::Format_ARGB32, or Format_RGB32 when its alpha byte means nothing (screen frames): an
    // opaque frame is also drawn faster.
    std::map<int32_t, QImage> sourceFrames;
    // Source frames as the decoder made them, for the preview, in place of a track's entry in `sourceFrames`: a
    // screen's picture is then scaled and converted straight into its place in the frame (see
    // VideoFrameComposer::composeDecoded).
    std::map<int32_t, Platform::DecodedPicture> decodedFrames;
    double compositionTime = 0; // seconds
    // The render context: a new output frame of the given size in Format_ARGB32_Premultiplied, or a null image when
    // it has none to give.
    std::function<QImage(QSize)> newOutputBuffer;
    // For a frame drawn in the encoder's YUV instead (`VideoBackgroundCompositor::startYuvRequest`): the source
    // pictures by track in that form, and a new output picture of the given size, or a null one.
    std::map<int32_t, Platform::YuvPicture> sourcePictures;
    std::function<Platform::YuvPicture(QSize)> newOutputPicture;
};

} // namespace Editor
