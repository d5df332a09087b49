#pragma once

// The screen as a live stream of BGRA frames, over a private XCB connection.
//
// Each tick of the frame interval, on the owner's serial queue, the stream asks DAMAGE whether anything it records
// changed since the last copy. When it did (and always for the first tick), it delivers a `complete` sample;
// otherwise an `idle` sample without pixels, so a still screen costs a few event reads per tick. In root mode a
// frame is the one before with only the changed rectangles copied anew through MIT-SHM, and it tells which rows
// changed (`PixelBuffer::changes`), so the cost of a frame follows the change; a window is copied whole. The
// frames' buffers are reused once their consumers let go of them (in root mode they are shared-memory segments the
// server writes whole rows into). The pointer is never in the pixels (X keeps it out of root and window images).
//
// A window's frame is recorded only while the window manager's frame holds the whole client: a manager that
// animates minimising shrinks the frame to its title bar first, and the movie keeps the window's last picture.
//
// Two sources:
//  - a rectangle of the root window, in root pixels (a whole monitor or an area of one);
//  - one window: the window manager's frame around it (decorations included), read from its Composite pixmap, so
//    a window half covered by another is still recorded whole. A window that is resized delivers frames of its
//    new size; the consumer scales them to its own output size.
//
// Windows to keep out (the program's own overlays): in root mode, each of them that is mapped and overlaps the
// source rectangle is painted over with what lies beneath it: the Composite pixmaps of the top-level windows
// below it in stacking order, on black where no window is. The stream redirects the top-level windows itself for
// that (automatic redirection: the server still draws the screen as before).
//
// The stream ends by itself, with an error delivered once, when the X connection is lost, the recorded window
// is destroyed, or the server refuses every copy for a while (nothing of the source can be read): a recording
// that silently stays empty would be worse than one that fails. After that, or after `stop()`, no handler runs any
// more.
//
// Threads: `start()` and `stop()` block for a few round trips and may be called from any thread but the queue's;
// both handlers run on the queue given at construction.

#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/ScreenSample.h"
#include "Platform/foundation/SerialQueue.h"
#include "Platform/x11/PixelRect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class X11ScreenStream {
public:
    struct Configuration {
        // Root mode: the root-window pixels to copy.
        PixelRect sourceRect;
        // Root mode: the part of `sourceRect` that may be read (the display under an area that runs past its
        // edge); the rest of every frame is black. Absent: all of it. Either way nothing outside the root is read.
        std::optional<PixelRect> readableRect;
        // Window mode (takes precedence): the client window whose frame is recorded.
        std::optional<uint32_t> windowID;
        MediaTime minimumFrameInterval{1, 30};
        // Client or frame windows never to show (root mode).
        std::vector<uint32_t> excludedWindows;
        // Root mode: copy the whole source on every change instead of what changed (a reference to compare with).
        bool copyWholeFrames = false;
        std::string displayName; // empty: $DISPLAY
    };
    using Statistics = ScreenStreamStatistics;
    using SampleHandler = ScreenSampleHandler;
    using StopHandler = ScreenStreamStopHandler;

    X11ScreenStream(Configuration configuration, std::shared_ptr<SerialQueue> queue, SampleHandler onSample,
                    StopHandler onStopWithError);
    ~X11ScreenStream();
    X11ScreenStream(const X11ScreenStream&) = delete;
    X11ScreenStream& operator=(const X11ScreenStream&) = delete;

    // Connects and starts the ticks; the first tick comes at once. Throws X11Error when the display cannot be
    // reached or lacks MIT-SHM, DAMAGE or (window mode) Composite, and ScreenStreamError when the window is gone.
    // Calling it again does nothing.
    void start();
    // Once it returns no handler runs any more. Calling it again does nothing.
    void stop();
    // Any thread; never blocks.
    Statistics statistics() const;
    // The next tick copies the picture whether or not it changed: the consumer lost a frame (a pause, a full
    // encoder queue) and the changes it showed would otherwise stay unseen until the screen changes again.
    // Any thread; never blocks.
    void copyWholeFrameNextTick();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace Platform
