#include "Platform/media/pictures/ChangedMacroblocks.h"

#include <algorithm>

namespace Platform {
namespace {

// A chroma row is filtered from the source rows one above to two below its pair, so a changed row reaches chroma
// samples whose pairs lie up to two rows away.
constexpr int chromaFilterReach = 2;

} // namespace

ChangedMacroblocks::ChangedMacroblocks(int width, int height, const std::vector<PixelChanges::Rows>& changes)
    : columns_((std::max(0, width) + size - 1) / size), rows_((std::max(0, height) + size - 1) / size),
      changed_(std::size_t(columns_) * rows_, 0) {
    for (const PixelChanges::Rows& block : changes) {
        // Clamped before widening, so a rectangle reaching to the integer limits cannot overflow.
        const int first =
            std::clamp(std::clamp(block.first, 0, height + chromaFilterReach) - chromaFilterReach, 0, height);
        const int end =
            std::clamp(std::clamp(block.end, -chromaFilterReach, height) + chromaFilterReach, first, height);
        const int left = std::clamp(block.left, 0, width);
        const int right = std::clamp(block.right, left, width);
        if (first == end || left == right) continue;
        for (int row = first / size; row <= (end - 1) / size; ++row)
            std::fill(changed_.begin() + std::ptrdiff_t(row) * columns_ + left / size,
                      changed_.begin() + std::ptrdiff_t(row) * columns_ + (right - 1) / size + 1, std::uint8_t(1));
    }
}

} // namespace Platform
