#include "Platform/files/FrameSpillFile.h"
#include "tests/support/FolderContents.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

bool samePixels(const Platform::PixelBuffer& a, const Platform::PixelBuffer& b) {
    for (int y = 0; y < a.height; ++y)
        if (!std::equal(a.bytes.get() + std::size_t(y) * a.bytesPerRow,
                        a.bytes.get() + std::size_t(y) * a.bytesPerRow + a.width * 4,
                        b.bytes.get() + std::size_t(y) * b.bytesPerRow))
            return false;
    return true;
}

// The same pixels in rows padded past their width.
Platform::PixelBuffer padded(const Platform::PixelBuffer& frame) {
    Platform::PixelBuffer wide{frame.width, frame.height, frame.width * 4 + 12, nullptr};
    wide.bytes = std::make_shared<std::uint8_t[]>(std::size_t(wide.bytesPerRow) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.bytes.get() + std::size_t(y) * frame.bytesPerRow, frame.width * 4,
                    wide.bytes.get() + std::size_t(y) * wide.bytesPerRow);
    return wide;
}

} // namespace

TEST(FrameSpillFile, FramesComeBackAtTheirNumberAndLeaveNoNameBehind) {
    TestSupport::TempDir folder;
    Platform::FrameSpillFile spill(folder.path(), 33, 17);
    auto first = TestSupport::noiseFrame(33, 17, 1), second = TestSupport::noiseFrame(33, 17, 2);
    spill.write(2, padded(second));
    spill.write(0, first);
    EXPECT_TRUE(TestSupport::namesIn(folder.path()).empty());
    EXPECT_TRUE(samePixels(spill.read(0), first));
    EXPECT_TRUE(samePixels(spill.read(2), second));
    EXPECT_THROW(spill.read(3), Platform::FileError);
    EXPECT_THROW(spill.write(1, TestSupport::noiseFrame(32, 17, 3)), std::invalid_argument);
}
