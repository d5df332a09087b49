#pragma once

#include <optional>
#include <vector>

namespace Platform {

// The camera picture layouts we turn into BGRA. Cameras that offer none of them are not used.
enum class CameraPixelFormat { yuyv, uyvy, nv12, yuv420, mjpeg };

struct CameraFrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const CameraFrameSize&) const = default;
};

struct CameraFormat {
    CameraPixelFormat pixelFormat = CameraPixelFormat::yuyv;
    CameraFrameSize size;
    bool operator==(const CameraFormat&) const = default;
};

// The sizes a camera offers in one layout: a single size, or a range walked in steps.
struct CameraFormatOffer {
    CameraPixelFormat pixelFormat = CameraPixelFormat::yuyv;
    CameraFrameSize minSize;
    CameraFrameSize maxSize;
    CameraFrameSize step{1, 1};

    static CameraFormatOffer single(CameraPixelFormat pixelFormat, CameraFrameSize size) {
        return {pixelFormat, size, size, {1, 1}};
    }
    bool covers(CameraFrameSize size) const;
    // The largest offered size that fits inside `bound`, else the smallest offered size.
    CameraFrameSize sizeWithin(CameraFrameSize bound) const;
    bool operator==(const CameraFormatOffer&) const = default;
};

// Picks the format a camera streams in:
// - with a wanted size, that size in the first layout that offers it (compressed first: at 1280x720 a USB 2
//   camera sends raw pictures at a fraction of the frame rate it manages in Motion JPEG);
// - otherwise, or when nobody offers the wanted size, the camera's active format when we can convert it;
// - else the active size in a layout we can convert, else the first usable offer, at most 1280x720.
// Nothing when the camera offers no layout we convert.
std::optional<CameraFormat> chooseCameraFormat(const std::vector<CameraFormatOffer>& offers,
                                               std::optional<CameraFormat> active,
                                               std::optional<CameraFrameSize> wanted);

} // namespace Platform
