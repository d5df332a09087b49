#pragma once

#include "Platform/camera/CameraFormat.h"
#include "Platform/foundation/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace Platform {

// One captured picture as the driver filled it: `bytesUsed` bytes at `data`, rows `bytesPerLine` apart (for the
// planar layouts, the first plane's row length; the chroma rows follow the layout's rules).
struct CameraImage {
    const uint8_t* data = nullptr;
    size_t bytesUsed = 0;
    int bytesPerLine = 0;
};

// Converts the pictures of one camera format into BGRA buffers of one output size (scaled when the camera's
// size differs, so a recorder always gets the size it was configured for). Keeps its decoder and scaler between
// frames; used by one thread at a time.
class CameraFrameConverter {
public:
    // Throws CameraError when the decoder or scaler cannot be made.
    CameraFrameConverter(CameraPixelFormat format, CameraFrameSize captureSize, CameraFrameSize outputSize);
    ~CameraFrameConverter();
    CameraFrameConverter(const CameraFrameConverter&) = delete;
    CameraFrameConverter& operator=(const CameraFrameConverter&) = delete;

    // Nothing for a picture that is short or cannot be decoded: cameras deliver the odd damaged frame, and
    // one lost frame is better than a stopped stream.
    std::optional<PixelBuffer> convert(const CameraImage& image);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Platform
