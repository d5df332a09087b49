#include "Platform/x11/X11ScreenFrames.h"

#include "Platform/foundation/ThreadPriority.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Platform {
namespace {

// How many frames back a returning buffer can be brought up to date by the changes alone; one that missed more
// is copied whole.
constexpr std::size_t historyLength = 16;
// Buffers are made ahead of need, off the capture thread: a fresh buffer costs a page fault per page as it is first
// written, a frame interval or more for a whole frame on some machines, so one made on the capture thread when the
// writer briefly holds a few more frames than usual is a tick missed. The pool keeps this many free ones in
// reserve, so it grows only as far as the take really holds frames at once (two or three while the encoder keeps
// up): every buffer made is memory the system must clear, and on some virtual machines clearing fresh memory costs
// more than converting it. One is enough: the stocking thread makes the next as soon as it is taken, a frame
// interval ahead of the tick that could need it, and each buffer in reserve is a whole picture held all take long.
constexpr std::size_t spareBuffers = 1;
// Buffers made ahead of need at most, within a fixed budget for large screens (past it the capture thread makes its
// own).
constexpr std::size_t keptBuffersBudget = std::size_t(64) << 20;
constexpr std::size_t minimumKeptBuffers = 4;
constexpr std::size_t maximumKeptBuffers = 8;

std::size_t keptBuffers(std::size_t frameBytes) {
    return std::clamp(keptBuffersBudget / std::max<std::size_t>(frameBytes, 1), minimumKeptBuffers, maximumKeptBuffers);
}

// Free buffers kept for reuse: the reserve and one over, what the free list holds while the encoder keeps up (a
// frame's buffer comes back about when the next is taken, so the free list swings by one). More that come back
// (after the writer caught up with a backlog) are freed, so a burst on a busy machine leaves the take's memory where
// it was rather than a frame or two higher for the rest of the take. Each free buffer is a whole picture, 8 MB at
// 1080p, kept for the take's whole length.
constexpr std::size_t keptFreeBuffers = spareBuffers + 1;

std::atomic<std::uint64_t> nextRun{1};

constexpr std::size_t hugePage = std::size_t(2) << 20;

struct FreeMemory {
    void operator()(std::uint8_t* memory) const { std::free(memory); }
};

// A frame's memory in huge pages where the system offers them and the frame fills them: a fresh 1080p buffer then
// costs four page faults rather than two thousand. The tail that fills no whole huge page stays in small pages,
// rather than asking the system to clear a huge page for a fraction of it.
std::unique_ptr<std::uint8_t[], FreeMemory> frameMemory(std::size_t bytes) {
    void* memory = nullptr;
    if (posix_memalign(&memory, hugePage, bytes) != 0) throw std::bad_alloc();
    madvise(memory, bytes / hugePage * hugePage, MADV_HUGEPAGE); // advice only: without it the pages are small
    return std::unique_ptr<std::uint8_t[], FreeMemory>(static_cast<std::uint8_t*>(memory));
}

// Rectangles sharing rows merge into one range whose columns span them all.
std::vector<PixelChanges::Rows> rowsOf(const std::vector<PixelRect>& rects) {
    std::vector<PixelChanges::Rows> rows;
    for (const PixelRect& rect : rects)
        if (rect.width > 0 && rect.height > 0)
            rows.push_back({rect.y, rect.y + rect.height, rect.x, rect.x + rect.width});
    return PixelChanges::merged(std::move(rows));
}

void copyRect(const PixelBuffer& from, const PixelBuffer& to, const PixelRect& rect) {
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        std::memcpy(to.row(y) + std::size_t(rect.x) * 4, from.row(y) + std::size_t(rect.x) * 4,
                    std::size_t(rect.width) * 4);
}

} // namespace

struct X11ScreenFrames::Slot {
    std::unique_ptr<std::uint8_t[], FreeMemory> heap;
    std::uint64_t frame = 0; // the frame it holds; 0 when unknown

    // Every page mapped in one call rather than one fault at a time as a tick first writes it (a kernel older than
    // 5.14 refuses the advice).
    explicit Slot(std::size_t bytes, bool populate = true) : heap(frameMemory(bytes)) {
        if (populate) madvise(heap.get(), bytes, MADV_POPULATE_WRITE);
    }
    std::uint8_t* bytes() const { return heap.get(); }
};

struct X11ScreenFrames::Pool {
    Pool(std::size_t bytes, std::size_t kept) : bytes(bytes), kept(kept) {}
    const std::size_t bytes;
    const std::size_t kept;
    std::mutex lock;
    std::condition_variable_any short_;      // the free list fell below the reserve
    std::vector<std::unique_ptr<Slot>> free; // guarded by lock
    std::size_t made = 0;                    // guarded by lock: slots alive, free or lent

    bool wantsMore() const { return free.size() < spareBuffers && made < kept; }

    void giveBack(Slot* slot) {
        std::unique_ptr<Slot> owned(slot);
        std::lock_guard guard(lock);
        if (free.size() < std::min(kept, keptFreeBuffers)) {
            free.push_back(std::move(owned));
        } else {
            --made;
        }
    }

    std::unique_ptr<Slot> take() {
        {
            std::lock_guard guard(lock);
            if (!free.empty()) {
                std::unique_ptr<Slot> slot = std::move(free.back());
                free.pop_back();
                if (wantsMore()) short_.notify_one();
                return slot;
            }
            ++made;
        }
        try {
            return std::make_unique<Slot>(bytes);
        } catch (...) {
            std::lock_guard guard(lock);
            --made;
            throw;
        }
    }

    // Keeps the reserve of free slots stocked, until the frames go.
    void stock(const std::stop_token& stop) {
        lowerCurrentThreadPriority();
        std::unique_lock guard(lock);
        // The wait also ends when the frames go, telling whether more were wanted: then none are.
        while (short_.wait(guard, stop, [this] { return wantsMore(); }) && !stop.stop_requested()) {
            ++made;
            guard.unlock();
            std::unique_ptr<Slot> slot;
            bool failed = false;
            try {
                slot = makeWhileShort(stop);
            } catch (const std::bad_alloc&) {
                failed = true; // the capture thread makes its own when it needs one, and reports it if it cannot
            }
            guard.lock();
            if (!slot) {
                --made;
                if (failed) return;
                continue;
            }
            free.push_back(std::move(slot));
        }
    }

    // A slot for the reserve, its pages mapped a step at a time; none when the reserve is stocked before it is
    // done. The stocking runs at a low priority, so on a busy machine a slot takes a while, and frames the writer let
    // go of meanwhile may refill the reserve: a whole picture made for nothing was the take's high-water mark.
    std::unique_ptr<Slot> makeWhileShort(const std::stop_token& stop) {
        auto slot = std::make_unique<Slot>(bytes, false);
        for (std::size_t done = 0; done < bytes; done += hugePage) {
            {
                std::lock_guard guard(lock);
                if (free.size() >= spareBuffers || stop.stop_requested()) return nullptr;
            }
            madvise(slot->bytes() + done, std::min(hugePage, bytes - done), MADV_POPULATE_WRITE);
        }
        return slot;
    }
};

// The deleter of a lent buffer: gives its slot back to the pool, which lives as long as any buffer is lent.
struct X11ScreenFrames::GiveBack {
    std::shared_ptr<Pool> pool;
    Slot* slot;
    void operator()(std::uint8_t*) const { pool->giveBack(slot); }
};

X11ScreenFrames::X11ScreenFrames(int width, int height)
    : width_(width), height_(height), run_(nextRun++),
      pool_(std::make_shared<Pool>(std::size_t(width) * height * 4, keptBuffers(std::size_t(width) * height * 4))) {}

X11ScreenFrames::~X11ScreenFrames() = default; // stops and joins the stocking first

void X11ScreenFrames::reserve() {
    if (stocking_.joinable()) return;
    stocking_ = std::jthread([pool = pool_](std::stop_token stop) { pool->stock(stop); });
}

std::size_t X11ScreenFrames::buffers() const {
    std::lock_guard guard(pool_->lock);
    return pool_->made;
}

PixelBuffer X11ScreenFrames::draft() {
    std::unique_ptr<Slot> slot = pool_->take();
    Slot* lent = slot.release(); // from here the deleter owns it, even if making the pointer fails
    std::shared_ptr<std::uint8_t[]> bytes(lent->bytes(), GiveBack{pool_, lent});
    PixelBuffer buffer{width_, height_, width_ * 4, std::move(bytes), nullptr};
    bringUpToDate(*lent, buffer);
    lent->frame = 0; // being changed
    return buffer;
}

void X11ScreenFrames::bringUpToDate(const Slot& slot, const PixelBuffer& buffer) const {
    if (!latest_.isValid()) {
        std::memset(buffer.bytes.get(), 0, std::size_t(buffer.bytesPerRow) * buffer.height);
        return;
    }
    if (slot.frame == frame_) return;
    const std::uint64_t missed = frame_ - slot.frame;
    if (slot.frame == 0 || slot.frame > frame_ || missed > history_.size()) {
        std::memcpy(buffer.bytes.get(), latest_.bytes.get(), std::size_t(buffer.bytesPerRow) * buffer.height);
        return;
    }
    for (std::size_t i = history_.size() - missed; i < history_.size(); ++i)
        for (const PixelRect& rect : history_[i]) copyRect(latest_, buffer, rect);
}

PixelBuffer X11ScreenFrames::publish(PixelBuffer draft, const std::vector<PixelRect>& changed) {
    const bool first = !latest_.isValid();
    ++frame_;
    history_.push_back(changed);
    if (history_.size() > historyLength) history_.pop_front();
    auto changes = std::make_shared<PixelChanges>();
    changes->run = run_;
    changes->frame = frame_;
    changes->rows = first ? std::vector<PixelChanges::Rows>{{0, height_}} : rowsOf(changed);
    draft.changes = std::move(changes);
    if (auto* giveBack = std::get_deleter<GiveBack>(draft.bytes)) giveBack->slot->frame = frame_;
    latest_ = draft;
    return draft;
}

} // namespace Platform
