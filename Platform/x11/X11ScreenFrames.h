#pragma once

// The frames of one screen stream: each new frame is the one before with the rectangles that changed copied anew,
// so the stream reads from the server only what changed. Buffers come back to a small pool when their last
// consumer lets go of them, and a buffer taken again is brought up to date from the latest frame by the changes it
// missed, rather than copied whole. Every frame carries its `PixelChanges`, so the encoder converts only the part
// that changed. Lent buffers are bounded by what their consumers hold (a live writer queues up to a second of frames,
// and behind a busy encoder it keeps copies of what changed rather than the buffers), so memory stays flat however
// long the take. Internal to Platform's X11 files. Not thread-safe but for the buffers' return, which may happen on
// any thread.

#include "Platform/foundation/PixelBuffer.h"
#include "Platform/x11/PixelRect.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

namespace Platform {

class X11ScreenFrames {
public:
    X11ScreenFrames(int width, int height);
    ~X11ScreenFrames();
    X11ScreenFrames(const X11ScreenFrames&) = delete;
    X11ScreenFrames& operator=(const X11ScreenFrames&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Nothing published yet: the next frame must be filled whole.
    bool isEmpty() const { return !latest_.isValid(); }

    // From now on, makes buffers off the caller's thread ahead of need, their pages already mapped: a page first
    // touched costs a fault, and a whole frame's worth of them in one tick makes it miss its time. A few are kept
    // free in reserve, so the buffers made follow how many the consumers hold at once.
    void reserve();
    // A buffer equal to the latest frame (black before the first), for the caller to change and then publish.
    // Dropping it unpublished is fine.
    PixelBuffer draft();
    // Buffers alive, lent or free: the memory the frames hold, in frames. Any thread.
    std::size_t buffers() const;
    // Makes `draft`, changed in `changed` since the latest frame, the latest frame, and returns it.
    PixelBuffer publish(PixelBuffer draft, const std::vector<PixelRect>& changed);

private:
    struct Pool;
    struct Slot;
    struct GiveBack;
    void bringUpToDate(const Slot& slot, const PixelBuffer& buffer) const;

    int width_;
    int height_;
    std::uint64_t run_;
    std::uint64_t frame_ = 0;
    PixelBuffer latest_;
    // The changed rectangles of the latest frames, newest last: what a returning buffer has missed.
    std::deque<std::vector<PixelRect>> history_;
    std::shared_ptr<Pool> pool_;
    std::jthread stocking_;
};

} // namespace Platform
