#pragma once

// The frames of one screen stream: each new frame is the one before with the rectangles that changed copied anew,
// so the stream reads from the server only what changed. Buffers come back to a small pool when their last
// consumer lets go of them (the writer queues a bounded number; the usual few are made up front), and a buffer taken
// again is brought up to date from the latest frame by the changes it missed, rather than copied whole. Every frame
// carries its `PixelChanges`, so the encoder converts only the rows that changed. Lent buffers are bounded by what
// their consumers hold (the writer queues at most a second of frames), so memory stays flat however long the take.
// Internal to Platform's X11 files. Not thread-safe but for the buffers' return, which may happen on any thread.

#include "Platform/PixelBuffer.h"
#include "Platform/X11ScreenPixels.h"
#include "Platform/X11ScreenStream.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {

class X11ScreenFrames {
public:
    // With `sharedWith`, buffers are shared-memory segments attached to its server, which then writes whole rows
    // of a frame in place (see `segmentOf`); it must outlive these frames, and the frames must go before the
    // connection closes. Without it, or when the server refuses a segment, buffers are ordinary memory.
    X11ScreenFrames(int width, int height, X11ScreenPixels* sharedWith = nullptr);
    ~X11ScreenFrames();
    X11ScreenFrames(const X11ScreenFrames&) = delete;
    X11ScreenFrames& operator=(const X11ScreenFrames&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Nothing published yet: the next frame must be filled whole.
    bool isEmpty() const { return !latest_.isValid(); }

    // Makes the buffers a take usually needs before its first frame. Each is written once here and, for a shared
    // segment, once by the server through `warm` (given the buffer and the segment's name): a page either side
    // touches first costs a fault, and thousands of them in one tick make it miss its time. On the owner's thread.
    using Warm = std::function<void(PixelBuffer& buffer, uint32_t segment)>;
    void reserve(const Warm& warm);
    // A buffer equal to the latest frame (black before the first), for the caller to change and then publish.
    // Dropping it unpublished is fine.
    PixelBuffer draft();
    // Makes `draft`, changed in `changed` since the latest frame, the latest frame, and returns it.
    PixelBuffer publish(PixelBuffer draft, const std::vector<PixelRect>& changed);
    // The server's name for the segment that holds `frame`, or 0 when it is not one of these frames' segments.
    static uint32_t segmentOf(const PixelBuffer& frame);
    // Lets the server go of segments that came back while more than enough were free. On the owner's thread.
    void releaseSurplus();

private:
    struct Pool;
    struct Slot;
    struct GiveBack;
    void bringUpToDate(const Slot& slot, const PixelBuffer& buffer) const;
    std::unique_ptr<Slot> newSlot() const;
    void release(std::unique_ptr<Slot> slot);

    int width_;
    int height_;
    std::uint64_t run_;
    std::uint64_t frame_ = 0;
    PixelBuffer latest_;
    // The changed rectangles of the latest frames, newest last: what a returning buffer has missed.
    std::deque<std::vector<PixelRect>> history_;
    X11ScreenPixels* sharedWith_;
    std::shared_ptr<Pool> pool_;
};

} // namespace Platform
