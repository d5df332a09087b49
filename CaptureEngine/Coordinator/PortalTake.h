#pragma once

// A take's screen on a Wayland desktop: the ScreenCast portal's stream of what the user shared, opened before the
// take's movie is made (the movie's size is the shared picture's), and where the pointer is in it.
//
// What the X11 road knows beforehand comes from the stream here: a monitor take records the monitor the user
// shared at the size it is shared at; an area take crops it, measured against the display the area was drawn on
// (XWayland's picture of the same monitor); a window take records the window the user picked in the desktop's
// dialog, which the program cannot pick for the user.
//
// Threads: `open` blocks (for as long as the user takes over the dialog); not on the main thread.

#include "CaptureEngine/Pointer/CursorTelemetryRecorder.h"
#include "CaptureEngine/Screen/CaptureOptions.h"
#include "CaptureEngine/Screen/CaptureTarget.h"
#include "Platform/portal/PortalScreenStream.h"

#include <memory>
#include <optional>

namespace CaptureEngine {

struct PortalTake {
    std::shared_ptr<Platform::PortalScreenStream> stream;
    int width = 2; // the movie's size, even
    int height = 2;
    Platform::Rect telemetryRegion; // global top-left points
    bool pointerAsMetadata = false;

    // Shares the screen for `options`; `target` is what the X display (XWayland) tells of the display and the
    // area, when it could tell. Throws ScreenCastPortalError, PipeWireStreamError, CaptureError.
    static PortalTake open(const CaptureOptions& options, const std::optional<CaptureTarget>& target,
                           std::shared_ptr<Platform::SerialQueue> queue,
                           Platform::X11ScreenStream::SampleHandler onSample,
                           Platform::X11ScreenStream::StopHandler onStopWithError);

    // The pointer from the stream's metadata, in global top-left points; it stays where it was last seen while the
    // stream tells nothing of it (off the shared picture), and starts at the region's centre.
    CursorTelemetryRecorder::PointerSource pointerSource() const;
};

// The part of a monitor's picture of `pictureWidth` × `pictureHeight` that `sourceRect` (root pixels) covers, for a
// monitor at `display` (global top-left points, `backingScale` pixels per point).
Platform::PixelRect areaCrop(const Platform::PixelRect& sourceRect, const Platform::Display& display, int pictureWidth,
                             int pictureHeight);

} // namespace CaptureEngine
