#pragma once

// Copies screen pixels out of the X server for the screen stream: rectangles of the root window or of window
// pixmaps through one MIT-SHM segment (grown as needed), and the painting-over of windows that must not be
// recorded.
// Internal to Platform's X11 files. Not thread-safe: the stream uses it on its queue only.

#include "Platform/foundation/PixelBuffer.h"
#include "Platform/x11/PixelRect.h"
#include "Platform/x11/X11Connection.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Platform {

class X11ScreenPixels {
public:
    // Throws X11Error when the server has no MIT-SHM or does not use 32 bits per pixel for the root's depth.
    explicit X11ScreenPixels(X11Connection& connection);
    ~X11ScreenPixels();
    X11ScreenPixels(const X11ScreenPixels&) = delete;
    X11ScreenPixels& operator=(const X11ScreenPixels&) = delete;

    // Copies `rects` (in `frame`'s pixels) of the drawable into `frame`, whose top-left pixel shows the drawable's
    // pixel (`originX`, `originY`): all requests first, then all replies, so many rectangles cost one round trip.
    // They go through the copier's own shared memory. False when the server refused any of them (the frame is then
    // partly copied).
    bool copyInto(PixelBuffer& frame, uint32_t drawable, int originX, int originY, const std::vector<PixelRect>& rects);

    // The Composite pixmap of a redirected top-level window, named afresh (a resized window gets a new one), and
    // its size, border included; nullopt when the window is unmapped or gone. The caller frees the pixmap.
    struct WindowPixmap {
        uint32_t pixmap = 0;
        int width = 0;
        int height = 0;
    };
    std::optional<WindowPixmap> nameWindowPixmap(uint32_t window);
    void freePixmap(uint32_t pixmap);
    // The whole Composite pixmap of a redirected top-level window (border included); nullopt when the window is
    // unmapped or gone.
    std::optional<PixelBuffer> copyWindow(uint32_t window);
    bool exists(uint32_t window);
    // Where `window` lies (border included) in the pixels of `ancestor`; nullopt when either is gone.
    std::optional<PixelRect> placeIn(uint32_t window, uint32_t ancestor);

    // Gives every top-level window a pixmap of its own, so what lies under a window can be read.
    void redirectTopLevels();
    // Repaints, inside `frame` (which shows `source` of the root), every mapped excluded window with the other
    // top-level windows in stacking order over black. Returns the rectangles repainted, in `frame`'s pixels.
    // An excluded window that was mapped at the last call is repainted once more: it may have been unmapped between
    // the copy of `frame` and this call, and then still shows in it.
    std::vector<PixelRect> paintOver(PixelBuffer& frame, const PixelRect& source,
                                     const std::vector<uint32_t>& excluded);

private:
    // Shared memory the server can write into: attached to it, and already marked for removal, so it goes away
    // with its last user even if the process dies.
    struct Segment {
        uint32_t id = 0; // the server's name for it
        std::uint8_t* memory = nullptr;
    };
    std::optional<Segment> attachSegment(std::size_t bytes);
    void detachSegment(const Segment& segment);
    bool ensureSegment(std::size_t bytes);
    void releaseSegment();
    std::optional<PixelBuffer> copyDrawable(uint32_t drawable, const PixelRect& rect);
    std::vector<std::size_t> segmentOffsets(const std::vector<PixelRect>& rects);

    struct TopLevel {
        uint32_t window = 0;
        PixelRect outer; // root pixels, border included
        bool viewable = false;
    };
    std::vector<TopLevel> stackingOrder();
    std::vector<uint32_t> excludedLastMapped_; // the excluded top-levels viewable at the last paintOver

    X11Connection& connection_;
    Segment scratch_;
    std::size_t capacity_ = 0;
    bool redirected_ = false;
};

} // namespace Platform
