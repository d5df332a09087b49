#pragma once

// Which 16 × 16 macroblocks of an encoder's 4:2:0 picture a set of changed source rectangles reaches: the blocks
// holding a changed pixel, and those whose chroma the conversion's vertical filter draws from it (it reads a row
// and a half beyond each pair of rows, so a change near a block's top or bottom edge reaches the block beside).
// The encoder is told the others are exactly as in the picture before, and skips them unexamined.

#include "Platform/foundation/PixelBuffer.h"

#include <cstdint>
#include <vector>

namespace Platform {

class ChangedMacroblocks {
public:
    static constexpr int size = 16;

    ChangedMacroblocks(int width, int height, const std::vector<PixelChanges::Rows>& changes);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool changed(int column, int row) const { return changed_[std::size_t(row) * columns_ + column] != 0; }

private:
    int columns_;
    int rows_;
    std::vector<std::uint8_t> changed_; // row by row
};

} // namespace Platform
