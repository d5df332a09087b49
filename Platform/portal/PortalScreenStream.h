#pragma once

// The screen of a Wayland desktop as a live stream of BGRA frames, through the desktop's ScreenCast portal and
// PipeWire: what X11ScreenStream is on an X display, with the same samples on the same kind of frame clock.
//
// The portal's stream sends a picture only when the screen changes. The frame clock here ticks at the frame
// interval all the same, on the owner's serial queue: a tick after a new picture delivers a `complete` sample of
// it, any other tick an `idle` one, so the movie places its frames on its own grid and repeats the last picture
// while the screen is still. A still screen may send nothing at all, not even a first picture: `start()` waits a
// moment for one, and failing that makes the desktop redraw without changing anything (X11RedrawNudge) to get it.
// Ticks before any picture are idle: the movie begins with the first picture.
//
// What is shared is what the user picked in the desktop's dialog (or what the restore token names): a monitor, or
// a window. An area is a monitor's picture cropped (`setCrop`). The pointer is never in the pixels when the portal
// offers it as metadata (`pointerInStream()` is false), and `pointer()` tells where it is.
//
// The stream ends by itself, with an error delivered once, when the desktop ends the sharing. After that, or after
// `stop()`, no handler runs any more.
//
// Threads: `open()`, `start()` and `stop()` block (open() for as long as the user takes over the dialog) and may be
// called from any thread but the queue's and the main thread; both handlers run on the queue given at construction.

#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/ScreenSample.h"
#include "Platform/foundation/SerialQueue.h"
#include "Platform/portal/PipeWireScreenFrames.h"
#include "Platform/portal/ScreenCastPortal.h"
#include "Platform/x11/PixelRect.h"

#include <memory>
#include <optional>
#include <string>

namespace Platform {

class PortalScreenStream {
public:
    struct Configuration {
        ScreenCastPortal::Choice choice;
        MediaTime minimumFrameInterval{1, 30};
    };
    using Statistics = ScreenStreamStatistics;

    PortalScreenStream(Configuration configuration, std::shared_ptr<SerialQueue> queue, ScreenSampleHandler onSample,
                       ScreenStreamStopHandler onStopWithError);
    ~PortalScreenStream();
    PortalScreenStream(const PortalScreenStream&) = delete;
    PortalScreenStream& operator=(const PortalScreenStream&) = delete;

    // Opens the portal's session and the PipeWire stream, and waits for the stream's format. Throws
    // ScreenCastPortalError and PipeWireStreamError.
    void open();
    // After open(): the shared source as the portal told it, its pictures' size, and the token to keep.
    const ScreenCastPortal::Stream& sharedStream() const;
    PipeWireScreenFrames::Size pictureSize() const;
    const std::string& restoreToken() const;
    // The part of each picture to deliver, in its pixels (clipped to it); unset: all of it. Before start().
    void setCrop(PixelRect crop);

    // Starts the ticks, after waiting a moment for a first picture. Calling it again does nothing.
    void start();
    // Once it returns no handler runs any more, and the sharing is over. Calling it again does nothing.
    void stop();
    // The next tick delivers the last picture again even if no new one came: the consumer lost it (a pause, a
    // full encoder queue). Any thread; never blocks.
    void deliverLastPictureAgain();
    // Any thread; never blocks.
    Statistics statistics() const;
    // Where the pointer is, in the delivered pictures' pixels (the crop applied); nullopt when the portal tells
    // nothing of it or it is off the picture. Any thread.
    std::optional<PipeWireScreenFrames::Pointer> pointer() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace Platform
