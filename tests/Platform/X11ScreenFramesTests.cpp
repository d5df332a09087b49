#include "Platform/x11/X11ScreenFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>

using Platform::PixelBuffer;
using Platform::PixelRect;
using Platform::X11ScreenFrames;

namespace {

void paint(const PixelBuffer& frame, const PixelRect& rect, uint8_t value) {
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        std::memset(frame.row(y) + std::size_t(rect.x) * 4, value, std::size_t(rect.width) * 4);
}

bool same(const PixelBuffer& a, const PixelBuffer& b) {
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width) * 4) != 0) return false;
    return true;
}

} // namespace

// Frames built from the changes alone, while a consumer holds on to some of them for a while (as the writer's
// queue does when the encoder stalls) and lets others go at once: every frame equals the screen it was made from,
// and tells where it changed.
TEST(X11ScreenFrames, EveryFrameIsTheScreenWhateverTheConsumerHolds) {
    const int width = 64, height = 48;
    X11ScreenFrames frames(width, height);
    frames.reserve(); // buffers made in the background meanwhile, as a take has them
    PixelBuffer screen = PixelBuffer::allocate(width, height);
    std::memset(screen.bytes.get(), 0, std::size_t(screen.bytesPerRow) * height);
    std::deque<PixelBuffer> held;
    std::mt19937 random(5);
    for (int n = 0; n < 400; ++n) {
        std::vector<PixelRect> changed;
        for (int count = int(random() % 3) + 1; count > 0; --count) {
            const int x = int(random() % width), y = int(random() % height);
            changed.push_back({x, y, 1 + int(random() % (width - x)), 1 + int(random() % std::min(8, height - y))});
        }
        if (n == 0) changed = {{0, 0, width, height}};
        PixelBuffer draft = frames.draft();
        for (const PixelRect& rect : changed) {
            paint(screen, rect, uint8_t(n));
            paint(draft, rect, uint8_t(n));
        }
        PixelBuffer frame = frames.publish(draft, changed);
        ASSERT_TRUE(same(frame, screen)) << "frame " << n;
        ASSERT_TRUE(frame.changes);
        EXPECT_EQ(frame.changes->frame, uint64_t(n + 1));
        for (const PixelRect& rect : changed) {
            bool covered = false;
            for (const auto& rows : frame.changes->rows)
                covered = covered || (rows.first <= rect.y && rect.y + rect.height <= rows.end && rows.left <= rect.x &&
                                      rect.x + rect.width <= rows.right);
            EXPECT_TRUE(covered) << "frame " << n;
        }
        // Stalls of many lengths, some longer than the changes are remembered, each let go of at once.
        const std::size_t holds[] = {2, 19, 3, 40, 17, 2, 25, 5};
        held.push_back(frame);
        while (held.size() > holds[n / 50 % 8]) held.pop_front();
    }
}

// A backlog (the encoder behind on a busy machine) makes the frames hold more buffers for a while; once the consumer
// caught up, the spare ones go again, so a burst does not leave the take a frame or two larger for the rest of it.
TEST(X11ScreenFrames, BuffersMadeForABacklogGoWhenItIsOver) {
    const int width = 64, height = 48;
    X11ScreenFrames frames(width, height);
    frames.reserve();
    frames.publish(frames.draft(), {{0, 0, width, height}});
    std::deque<PixelBuffer> held;
    for (int n = 0; n < 7; ++n) held.push_back(frames.publish(frames.draft(), {{0, 0, 1, 1}}));
    EXPECT_GE(frames.buffers(), 7u);
    held.clear();
    for (int n = 0; n < 30; ++n) frames.publish(frames.draft(), {{0, 0, 1, 1}}); // each let go at once
    // The latest frame, at most the reserve of one and one more free, and one the background may still be making
    // (it runs at a low priority, so on a busy machine it may finish only now). Before, eight stayed.
    EXPECT_LE(frames.buffers(), 4u);
}
