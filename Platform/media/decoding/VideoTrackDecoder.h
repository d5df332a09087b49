#pragma once

// Decodes one video track of a file forward, and answers which frame shows at a source time. The engine of
// VideoFrameSource; see there for the walking and seeking rules.
//
// Blocking; one thread at a time.

#include "Platform/media/pictures/DecodedPicture.h"
#include "Platform/media/pictures/YuvPicture.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

namespace Platform {

class VideoTrackDecoder {
public:
    struct Picture {
        QImage image;   // BGRA, as stored or smaller (see `frameAt`); null when `yuv` holds the picture
        YuvPicture yuv; // when it was wanted and the frame is BT.709 YUV 4:2:0: the decoder's own or a scaled copy
        DecodedPicture decoded; // when it was wanted and the frame is 8-bit YUV 4:2:0: the decoder's own
        double seconds = 0;
        QSize storedSize; // the picture's size as stored in the file
    };

    // Which form a caller wants its pictures in: BGRA always, or the decoder's own YUV where a picture is in a form
    // an encoder takes as it is (BGRA otherwise), which saves converting it; or the decoder's own 8-bit YUV 4:2:0
    // picture in any matrix, for a caller that draws it into place itself (BGRA for other forms).
    enum class Pictures { bgra, yuvWherePossible, decodedWherePossible };

    // How the decoder reaches a time ahead of it within two seconds: by decoding through (a walk through the output,
    // as an export makes, reads each packet once), or, for a viewer that jumps about, by seeking to a key frame on
    // the way where that spares decoding at least half a second of frames.
    enum class Reach { decodingThrough, seekingToKeyFrames };

    // Throws MediaError when the file or its decoder cannot be opened, PictureTooLarge when the track's header states
    // a picture larger than Platform::FrameSizeLimit takes. With the track's nominal frame rate, a frame up to a
    // quarter of a nominal frame late counts as showing at the time asked for.
    VideoTrackDecoder(const std::filesystem::path& file, int streamIndex, double nominalFrameRate = 0,
                      Pictures pictures = Pictures::bgra, Reach reach = Reach::decodingThrough);
    ~VideoTrackDecoder();
    VideoTrackDecoder(const VideoTrackDecoder&) = delete;
    VideoTrackDecoder& operator=(const VideoTrackDecoder&) = delete;

    // The latest frame at or before `seconds`, or just late for it (see the constructor); the first frame when
    // there is none before; nullopt when the track gives no frame at all. With `drawnSize`, the size the caller
    // draws the whole picture at, a picture stored larger both ways comes scaled to it in the pass that converts
    // it; any other comes as stored. `form` asks for this frame's picture in YUV where possible even when the
    // decoder was made for BGRA: a YUV picture comes at the drawn size, larger than stored too, as a scaled copy of
    // the decoder's own where the sizes differ. A decoded picture comes as stored, whatever the drawn size.
    //
    // A stop requested through `stop` ends the walk to the frame at its next frame: frameAt throws DecodingStopped,
    // and the decoder stays where it got to, the start of the walk to the next time asked for.
    //
    // Every picture is decoded under DecoderPictureLimit: one larger than Platform::FrameSizeLimit takes, whatever the
    // headers claimed, makes frameAt throw PictureTooLarge before anything of its size is made or converted.
    std::optional<Picture> frameAt(double seconds, QSize drawnSize = {}, Pictures form = Pictures::bgra,
                                   const std::stop_token& stop = {});

    // How many packets were sent to the decoder and how many seeks were made, for tests and benchmarks.
    std::int64_t packetsDecoded() const;
    std::int64_t seeks() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
