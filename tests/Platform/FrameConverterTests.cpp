#include "Platform/media/libav/MediaError.h"
#include "Platform/media/pictures/ChangedRowsCopy.h"
#include "Platform/media/pictures/FrameConverter.h"
#include "tests/support/SyntheticMedia.h"

#include <gtest/gtest.h>

#include <cstring>

using Platform::FrameConverter;
using Platform::PixelBuffer;
using Rows = Platform::PixelChanges::Rows;

namespace {

// `base` with `rows` (in their columns) replaced by other noise.
PixelBuffer changed(const PixelBuffer& base, const std::vector<Rows>& rows) {
    PixelBuffer frame = PixelBuffer::allocate(base.width, base.height);
    std::memcpy(frame.bytes.get(), base.bytes.get(), std::size_t(base.bytesPerRow) * base.height);
    const PixelBuffer other = TestSupport::noiseFrame(base.width, base.height, 99);
    for (const Rows& range : rows) {
        const int left = std::min(range.left, base.width), right = std::min(range.right, base.width);
        for (int y = range.first; y < range.end; ++y)
            std::memcpy(frame.row(y) + left * 4, other.row(y) + left * 4, std::size_t(right - left) * 4);
    }
    return frame;
}

// The first plane and row where the two pictures differ, or "" when they are equal.
std::string difference(const FrameConverter& a, const FrameConverter& b) {
    for (int index = 0; index < 3; ++index) {
        const auto p = a.plane(index), q = b.plane(index);
        for (int y = 0; y < p.height; ++y)
            if (std::memcmp(p.data + y * p.bytesPerRow, q.data + y * q.bytesPerRow, std::size_t(p.width)) != 0)
                return "plane " + std::to_string(index) + " row " + std::to_string(y);
    }
    return "";
}

struct ChangeCase {
    const char* name;
    int width, height;
    std::vector<Rows> rows;
};

// Changes wherever they lie: edges, odd rows and columns, close together and far apart.
const std::vector<ChangeCase>& changeCases() {
    static const std::vector<ChangeCase> cases = {
        {"one row in the middle", 1920, 1080, {{501, 502}}},
        {"a 32-row square", 1920, 1080, {{517, 549}}},
        {"the top rows", 1920, 1080, {{0, 5}}},
        {"the bottom rows", 1920, 1080, {{1071, 1080}}},
        {"odd edges near the bottom", 1920, 1080, {{1049, 1063}}},
        {"a caret and a strip", 1920, 1080, {{100, 120}, {700, 880}}},
        {"ranges close together", 1920, 1080, {{300, 301}, {305, 309}, {320, 333}}},
        {"most of the frame", 1920, 1080, {{0, 900}}},
        {"many small ranges", 640, 358, {{0, 2}, {40, 41}, {97, 140}, {199, 200}, {300, 357}}},
        {"a small odd-sized area", 642, 358, {{170, 190}}},
        {"a window in the top-left corner", 1920, 1080, {{0, 180, 0, 320}}},
        {"a square at odd columns", 1920, 1080, {{517, 549, 901, 933}}},
        {"a caret one pixel wide", 1920, 1080, {{200, 220, 1001, 1002}}},
        {"a window at the right edge", 1920, 1080, {{300, 500, 1600, 1920}}},
        {"the right edge of an odd-sized area", 642, 358, {{100, 140, 611, 642}}},
        {"a narrow change near the right edge", 642, 358, {{100, 140, 623, 630}}},
        {"changes in rows apart and columns apart", 1920, 1080, {{40, 60, 1700, 1780}, {500, 520, 30, 47}}},
        {"changes in close rows, far apart columns", 1920, 1080, {{300, 320, 10, 40}, {330, 340, 1500, 1530}}},
        {"a tall strip", 1920, 1080, {{0, 1000, 960, 1000}}},
    };
    return cases;
}

} // namespace

// Converting only the changed rows (or the changed part of them) of a frame gives the very bytes of converting it
// whole, wherever the change lies.
TEST(FrameConverter, ChangedRowsConvertExactlyAsTheWholeFrame) {
    for (const auto& c : changeCases()) {
        SCOPED_TRACE(c.name);
        for (auto matrix : {FrameConverter::Matrix::bt709, FrameConverter::Matrix::bt601}) {
            const PixelBuffer before = TestSupport::noiseFrame(c.width, c.height, 1);
            const PixelBuffer after = changed(before, c.rows);
            FrameConverter partly(c.width, c.height, matrix);
            partly.convert(before);
            partly.convertRows(after, c.rows);
            FrameConverter whole(c.width, c.height, matrix);
            whole.convert(after);
            EXPECT_EQ(difference(partly, whole), "");
        }
    }
}

// The frame's own account of its changes decides: the next frame of the run converts its rows, the same frame
// nothing, and a frame after a gap (one the converter never saw) converts whole.
TEST(FrameConverter, FollowsTheRunOfFrames) {
    FrameConverter converter(320, 180, FrameConverter::Matrix::bt709);
    PixelBuffer first = TestSupport::noiseFrame(320, 180, 1);
    first.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{7, 1, {{0, 180}}});
    EXPECT_EQ(converter.convert(first), 180);
    EXPECT_EQ(converter.convert(first), 0);

    PixelBuffer second = changed(first, {{10, 20}});
    second.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{7, 2, {{10, 20}}});
    EXPECT_EQ(converter.convert(second), 10);

    PixelBuffer fourth = changed(second, {{50, 60}});
    fourth.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{7, 4, {{50, 60}}});
    EXPECT_EQ(converter.convert(fourth), 180);
    FrameConverter whole(320, 180, FrameConverter::Matrix::bt709);
    whole.convert(fourth);
    EXPECT_EQ(difference(converter, whole), "");

    PixelBuffer otherRun = fourth;
    otherRun.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{8, 5, {{0, 1}}});
    EXPECT_EQ(converter.convert(otherRun), 180);
}

// A plain colour comes out as the matrix's limited-range values, in every sample; the corners included, where the
// chroma filter repeats the edge rows.
TEST(FrameConverter, ConvertsPlainColoursToTheMatrixValues) {
    const struct {
        FrameConverter::Matrix matrix;
        uint32_t bgra;
        int y, cb, cr;
    } cases[] = {
        {FrameConverter::Matrix::bt709, 0xff000000, 16, 128, 128},
        {FrameConverter::Matrix::bt709, 0xffffffff, 235, 128, 128},
        {FrameConverter::Matrix::bt709, 0xffff0000, 63, 102, 240},
        {FrameConverter::Matrix::bt709, 0xff00ff00, 173, 42, 26},
        {FrameConverter::Matrix::bt709, 0xff0000ff, 32, 240, 118},
        {FrameConverter::Matrix::bt601, 0xffff0000, 81, 90, 240},
        {FrameConverter::Matrix::bt601, 0xff00ff00, 145, 54, 34},
        {FrameConverter::Matrix::bt601, 0xff0000ff, 41, 240, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bgra);
        PixelBuffer frame = PixelBuffer::allocate(34, 18);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) std::memcpy(frame.row(y) + 4 * x, &c.bgra, 4);
        FrameConverter converter(34, 18, c.matrix);
        converter.convert(frame);
        const int expected[3] = {c.y, c.cb, c.cr};
        for (int index = 0; index < 3; ++index) {
            const auto plane = converter.plane(index);
            for (int y = 0; y < plane.height; ++y)
                for (int x = 0; x < plane.width; ++x)
                    ASSERT_EQ(plane.data[y * plane.bytesPerRow + x], expected[index]) << "plane " << index;
        }
    }
}

// A copy of a frame's changes alone, converted right after the frame before it, gives the very bytes of the whole
// frame: it holds every pixel the conversion of the change reads, at the frames' edges too.
TEST(FrameConverter, ACopyOfTheChangesAloneConvertsAsTheWholeFrame) {
    int copies = 0;
    for (const auto& c : changeCases()) {
        SCOPED_TRACE(c.name);
        PixelBuffer before = TestSupport::noiseFrame(c.width, c.height, 1);
        before.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{9, 1, {{0, c.height}}});
        PixelBuffer after = changed(before, c.rows);
        after.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{9, 2, c.rows});
        const Platform::ChangedRowsCopy copy = Platform::ChangedRowsCopy::of(after);
        if (!copy.frame.isValid()) continue; // too large a change to be worth a copy
        ++copies;
        EXPECT_LT(copy.bytes, std::size_t(after.bytesPerRow) * after.height / 4);
        FrameConverter fromCopy(c.width, c.height, FrameConverter::Matrix::bt709);
        fromCopy.convert(before);
        fromCopy.convert(copy.frame);
        FrameConverter whole(c.width, c.height, FrameConverter::Matrix::bt709);
        whole.convert(after);
        EXPECT_EQ(difference(fromCopy, whole), "");
    }
    EXPECT_GE(copies, 15);
}

// What is copied: a small change, in little memory; not a frame that tells no change or changed in most of its
// rows, which is queued whole. A copy that does not follow the frame converted last is refused rather than taken
// for a black picture.
TEST(FrameConverter, TakesACopyOfTheChangesOnlyRightAfterTheFrameBefore) {
    PixelBuffer before = TestSupport::noiseFrame(1920, 1080, 1);
    before.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{11, 1, {{0, 1080}}});
    PixelBuffer window = changed(before, {{0, 180, 0, 320}});
    window.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{11, 2, {{0, 180, 0, 320}}});
    const Platform::ChangedRowsCopy copy = Platform::ChangedRowsCopy::of(window);
    ASSERT_TRUE(copy.frame.isValid());
    EXPECT_LE(copy.bytes, std::size_t(1) << 20); // of an 8 MB picture
    EXPECT_FALSE(Platform::ChangedRowsCopy::of(copy.frame).frame.isValid());

    PixelBuffer unknown = window;
    unknown.changes = nullptr;
    EXPECT_FALSE(Platform::ChangedRowsCopy::of(unknown).frame.isValid());
    PixelBuffer most = window;
    most.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{11, 2, {{0, 700}}});
    EXPECT_FALSE(Platform::ChangedRowsCopy::of(most).frame.isValid());

    FrameConverter first(1920, 1080, FrameConverter::Matrix::bt709);
    EXPECT_THROW(first.convert(copy.frame), Platform::MediaError);
    FrameConverter afterAGap(1920, 1080, FrameConverter::Matrix::bt709);
    PixelBuffer older = before;
    older.changes = std::make_shared<Platform::PixelChanges>(Platform::PixelChanges{11, 0, {{0, 1080}}});
    afterAGap.convert(older);
    EXPECT_THROW(afterAGap.convert(copy.frame), Platform::MediaError);
    FrameConverter inOrder(1920, 1080, FrameConverter::Matrix::bt709);
    inOrder.convert(before);
    EXPECT_EQ(inOrder.convert(copy.frame), 180);
    EXPECT_EQ(inOrder.convert(copy.frame), 0); // the same frame again
}
