#include "Platform/media/pictures/ChangedMacroblocks.h"
#include "Platform/media/pictures/FrameConverter.h"
#include "tests/support/SyntheticMedia.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using Platform::ChangedMacroblocks;
using Platform::FrameConverter;
using Platform::PixelBuffer;
using Rows = Platform::PixelChanges::Rows;

namespace {

// The macroblock of each converted sample that differs between the two frames' pictures.
std::vector<std::pair<int, int>> differingBlocks(const PixelBuffer& before, const PixelBuffer& after) {
    FrameConverter a(before.width, before.height, FrameConverter::Matrix::bt709);
    FrameConverter b(before.width, before.height, FrameConverter::Matrix::bt709);
    a.convert(before);
    b.convert(after);
    std::vector<std::pair<int, int>> blocks;
    for (int index = 0; index < 3; ++index) {
        const auto p = a.plane(index), q = b.plane(index);
        const int blockSize = index == 0 ? 16 : 8;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.data[y * p.bytesPerRow + x] != q.data[y * q.bytesPerRow + x])
                    blocks.emplace_back(x / blockSize, y / blockSize);
    }
    return blocks;
}

} // namespace

// Every macroblock whose luma or chroma a change alters is counted changed, changes next to a block's edge
// included; blocks well away from every change are not.
TEST(ChangedMacroblocks, CountsEveryBlockTheConversionOfAChangeReaches) {
    const struct {
        const char* name;
        std::vector<Rows> rows;
    } cases[] = {
        {"the last row of a block", {{15, 16, 20, 30}}},
        {"the first row of a block", {{16, 17, 20, 30}}},
        {"two rows above a block's edge", {{13, 15, 40, 41}}},
        {"two rows below a block's edge", {{17, 19, 47, 49}}},
        {"a block's last column", {{40, 44, 31, 32}}},
        {"the picture's corners", {{0, 1, 0, 1}, {63, 64, 95, 96}}},
        {"a square across four blocks", {{10, 42, 10, 42}}},
        {"a whole row", {{33, 34}}},
    };
    const PixelBuffer before = TestSupport::noiseFrame(96, 64, 1);
    const PixelBuffer other = TestSupport::noiseFrame(96, 64, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer after = TestSupport::noiseFrame(96, 64, 1);
        for (const Rows& range : c.rows) {
            const int right = std::min(range.right, 96);
            for (int y = range.first; y < range.end; ++y)
                std::memcpy(after.row(y) + range.left * 4, other.row(y) + range.left * 4,
                            std::size_t(right - range.left) * 4);
        }
        const ChangedMacroblocks changed(96, 64, c.rows);
        ASSERT_EQ(changed.columns(), 6);
        ASSERT_EQ(changed.rows(), 4);
        for (const auto& [column, row] : differingBlocks(before, after))
            EXPECT_TRUE(changed.changed(column, row)) << "block " << column << "," << row;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 6; ++column) {
                bool near = false;
                for (const Rows& range : c.rows)
                    near = near || (row * 16 < range.end + 16 && row * 16 + 16 > range.first - 16 &&
                                    column * 16 < std::min(range.right, 96) && column * 16 + 16 > range.left);
                if (!near) {
                    EXPECT_FALSE(changed.changed(column, row)) << "block " << column << "," << row;
                }
            }
    }
}

// A rectangle reaching to the integer limits (as "every column" is told) covers the whole picture.
TEST(ChangedMacroblocks, RectanglesToTheIntegerLimitsCoverThePicture) {
    constexpr int least = std::numeric_limits<int>::min(), most = std::numeric_limits<int>::max();
    const ChangedMacroblocks changed(96, 64, {{least, most, least, most}});
    for (int row = 0; row < changed.rows(); ++row)
        for (int column = 0; column < changed.columns(); ++column)
            EXPECT_TRUE(changed.changed(column, row)) << "block " << column << "," << row;
    const ChangedMacroblocks outside(96, 64, {{most - 1, most, 0, 96}, {least, least + 1, 0, 96}});
    for (int row = 0; row < outside.rows(); ++row)
        for (int column = 0; column < outside.columns(); ++column)
            EXPECT_FALSE(outside.changed(column, row)) << "block " << column << "," << row;
}
