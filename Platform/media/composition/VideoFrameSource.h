#pragma once

// The decoded source frames of a composition's video tracks at any output time, for the compositor of the preview
// and of export.
//
// For each video track with media at the time, the frame of its source that shows then: the latest frame whose
// presentation time is at or before the source time, or up to a quarter of a nominal frame after it, since a
// recorder's frames come a little off the beat of their rate (the first frame when the time lies before it). A
// variable-rate source's frame is held until the next one. Frames come as
// stored, not turned: the track's preferred transform says how to show them.
//
// Built for walks through the output: each source track keeps one decoder that only moves forward while the times
// asked for do, so walking the output decodes every packet once (at a speed above 1 the skipped frames are decoded
// but not converted), and the frame shown for several output times is converted once. It seeks only when the time
// jumps back or more than two seconds ahead. It holds at most two decoded frames per source track, so memory stays
// the same however long the composition.
//
// Blocks on reading and decoding: use it off the main thread. One thread at a time.

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/Composition.h"
#include "Platform/media/decoding/VideoTrackDecoder.h"

#include <QImage>

#include <map>
#include <memory>
#include <stop_token>
#include <vector>

namespace Platform {

class VideoFrameSource {
public:
    struct Frame {
        int trackID = 0;        // the composition track
        QImage image;           // 32-bit BGRA in memory (QImage::Format_RGB32), as stored or scaled down to the size
                                // it is drawn at; null when `yuv` is set
        YuvPicture yuv;         // the picture in the decoder's own form, only when asked for and possible
        DecodedPicture decoded; // the decoder's own picture, as stored, only when asked for and possible
        double sourceSeconds;   // the frame's own presentation time in its source
        QSize storedSize;       // the picture's size as stored, which `image` may be smaller than
    };

    // By composition track id, the size a caller draws each track's whole picture at.
    using DrawnSizes = std::map<int, QSize>;

    // With `yuvWherePossible`, a frame the decoder holds as BT.709 YUV 4:2:0 comes as it is, in `yuv`. A viewer's
    // source reaches times ahead by seeking to key frames on the way (see VideoTrackDecoder::Reach).
    explicit VideoFrameSource(Composition composition,
                              VideoTrackDecoder::Pictures pictures = VideoTrackDecoder::Pictures::bgra,
                              VideoTrackDecoder::Reach reach = VideoTrackDecoder::Reach::decodingThrough);
    ~VideoFrameSource();
    VideoFrameSource(const VideoFrameSource&) = delete;
    VideoFrameSource& operator=(const VideoFrameSource&) = delete;

    // The frames of every video track that has media at `time`, in track order. A source that cannot be read or
    // decoded gives no frame for its track. A track in `drawnSizes` that is stored larger than its size there comes
    // scaled down to it, in the pass that converts it. The picture of `yuvTrackID` comes in `yuv` at its drawn size
    // (larger than stored too) where its source is BT.709 YUV 4:2:0 and that size even; with `form`
    // decodedWherePossible, in `decoded` instead, as stored, where its source is 8-bit YUV 4:2:0. Throws only
    // std::bad_alloc, PictureTooLarge when a source's picture is larger than Platform::FrameSizeLimit takes (whatever
    // its header claimed), and DecodingStopped when a stop is requested through `stop` before the decoders got there
    // (see VideoTrackDecoder::frameAt).
    std::vector<Frame> framesAt(MediaTime time, const DrawnSizes& drawnSizes = {}, int yuvTrackID = 0,
                                VideoTrackDecoder::Pictures form = VideoTrackDecoder::Pictures::yuvWherePossible,
                                const std::stop_token& stop = {});

    const Composition& composition() const;

    // What the decoders have done so far: packets sent to them and seeks, over every source track.
    struct Statistics {
        std::int64_t packetsDecoded = 0;
        std::int64_t seeks = 0;
    };
    Statistics statistics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
