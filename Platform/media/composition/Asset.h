#pragma once

// A media file as the composition model sees it: its tracks with their kind, time range, picture size and
// orientation, frame rate and sound format, read once from the file's header.
//
// Assets are shared and cached by path: opening a path that is already open (and whose file has not been replaced
// or changed since) gives the same asset, so every composition, frame source and renderer of one file shares one
// description. The cache holds no asset alive by itself.
//
// An asset never changes after it is opened, so it may be read from any thread. Opening blocks on reading the
// file: call it off the main thread.

#include "Platform/foundation/Geometry.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/media/composition/AffineTransform.h"
#include "Platform/media/composition/MediaTimeRange.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

struct AssetTrack {
    enum class Kind { video, audio };

    // The track's id within its file: its stream's position plus one, so never 0.
    int trackID = 0;
    Kind kind = Kind::video;
    int streamIndex = 0;
    // Its position among the file's tracks of its kind, from 0 (what AudioTrackDecoder takes).
    int indexOfKind = 0;
    // On the file's time line. A video track starts at the file's start, its first frame standing for the time
    // before it (a picture that begins a few milliseconds after the sound, as B-frames or a WebM's first cluster
    // make it, still covers the movie from its start). A file cut off behind an index that promises more ends
    // where its complete samples end.
    MediaTimeRange timeRange;
    // Whether a decoder for its format is at hand.
    bool isDecodable = false;

    // Video: the picture as stored, the transform that shows it upright (quarter turns and mirrors, moved back
    // into the positive quadrant) and the frames per second (0 when the file does not say). The nominal rate is
    // the one the video was made at, the average is frames over time: a take recorded at 30 fps whose screen
    // stood still for a while (a still screen writes about one frame a second) is nominally 30 fps and averages
    // far less.
    Size naturalSize;
    AffineTransform preferredTransform;
    double nominalFrameRate = 0;
    double averageFrameRate = 0;

    // Audio: as stored.
    int channelCount = 0;
    int sampleRate = 0;

    // The upright picture size: the natural size turned by the preferred transform (360×640 for a 640×360 picture
    // turned a quarter).
    Size displaySize() const;
};

class Asset {
public:
    // The asset of a file; throws MediaError when the file cannot be opened or its tracks read, PictureTooLarge when
    // a video track's picture is larger than Platform::FrameSizeLimit takes (whatever its header claims: nothing of
    // that size is made to find it out).
    static std::shared_ptr<const Asset> open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    // Video and audio tracks in file order; other streams (subtitles, data, cover pictures) are left out.
    const std::vector<AssetTrack>& tracks() const { return tracks_; }
    std::vector<AssetTrack> tracks(AssetTrack::Kind kind) const;
    const AssetTrack* firstTrack(AssetTrack::Kind kind) const;
    const AssetTrack* track(int trackID) const;
    // The end of the latest track.
    MediaTime duration() const;
    // True when at least one track can be decoded.
    bool isPlayable() const;

    explicit Asset(std::filesystem::path path, std::vector<AssetTrack> tracks)
        : path_(std::move(path)), tracks_(std::move(tracks)) {}

private:
    std::filesystem::path path_;
    std::vector<AssetTrack> tracks_;
};

} // namespace Platform
