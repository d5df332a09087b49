#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Platform {

// One video frame in 32-bit BGRA (bytes B, G, R, A in memory order, 8 bits each, alpha ignored by the encoders),
// as the screen capturer and the camera deliver it.
//
// Copying the value shares the pixels; nothing ever copies them implicitly. The producer fills the pixels before
// it hands the buffer on and nobody writes them afterwards, so a buffer may be read from any thread. A producer
// that lends memory it must get back (a shared-memory segment, a mapped camera buffer) wraps it with a deleter
// that returns it: the memory stays lent until the last copy of the value is gone.
// What a producer of a run of frames changed since its previous frame, so that a consumer still holding its own
// conversion of that frame redoes only the part that changed. Frames without it are new in every pixel.
struct PixelChanges {
    // Rows that differ from the frame before, and the columns of those rows that may differ (every column unless
    // told): a window's change leaves the rest of its rows alone, and a consumer need not redo them.
    struct Rows {
        int first = 0;
        int end = 0; // one past the last
        int left = 0;
        int right = std::numeric_limits<int>::max(); // one past the last
        bool operator==(const Rows&) const = default;
    };
    // `rows` in ascending order, those that share a row merged into one range whose columns span them all.
    static std::vector<Rows> merged(std::vector<Rows> rows) {
        std::sort(rows.begin(), rows.end(), [](const Rows& a, const Rows& b) { return a.first < b.first; });
        std::vector<Rows> disjoint;
        for (const Rows& range : rows) {
            if (!disjoint.empty() && range.first <= disjoint.back().end) {
                Rows& last = disjoint.back();
                last.end = std::max(last.end, range.end);
                last.left = std::min(last.left, range.left);
                last.right = std::max(last.right, range.right);
            } else {
                disjoint.push_back(range);
            }
        }
        return disjoint;
    }

    std::uint64_t run = 0;   // the producer's run of frames; unique in the process
    std::uint64_t frame = 0; // this frame's number in the run, from 1; equal numbers mean equal pixels
    std::vector<Rows> rows;  // ascending, disjoint
};

struct PixelBuffer {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0; // at least 4 × width; rows may be padded
    std::shared_ptr<std::uint8_t[]> bytes;
    std::shared_ptr<const PixelChanges> changes = nullptr; // absent: every pixel is new

    // A buffer of the given size with tightly packed rows; its pixels are left unset for the producer to fill.
    static PixelBuffer allocate(int width, int height) {
        PixelBuffer buffer{width, height, width * 4, nullptr};
        buffer.bytes = std::make_shared_for_overwrite<std::uint8_t[]>(std::size_t(buffer.bytesPerRow) * height);
        return buffer;
    }

    bool isValid() const { return width > 0 && height > 0 && bytesPerRow >= width * 4 && bytes != nullptr; }
    std::uint8_t* row(int y) const { return bytes.get() + std::size_t(y) * bytesPerRow; }
};

} // namespace Platform
