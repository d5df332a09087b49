#include "Platform/media/BgraToYuv420.h"
#include "tests/support/SyntheticMedia.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using Platform::BgraToYuv420;

// Each chroma sample covers a pair of columns and rows: a picture with an odd edge has no pair for its last one.
TEST(BgraToYuv420, RefusesAPictureOfOddSize) {
    const BgraToYuv420 conversion(0.2126, 0.0722);
    for (auto [width, height] : {std::pair{7, 4}, std::pair{8, 5}}) {
        const Platform::PixelBuffer source = TestSupport::noiseFrame(width, height, 1);
        const int chromaWidth = (width + 1) / 2;
        const std::size_t chromaSize = std::size_t(chromaWidth) * std::size_t((height + 1) / 2);
        std::vector<std::uint8_t> luma(std::size_t(width) * std::size_t(height));
        std::vector<std::uint8_t> cb(chromaSize);
        std::vector<std::uint8_t> cr(chromaSize);
        const BgraToYuv420::Planes out{{luma.data(), cb.data(), cr.data()}, {width, chromaWidth, chromaWidth}};
        EXPECT_THROW(conversion.convertWhole(source, out), std::invalid_argument) << width << "x" << height;
        EXPECT_THROW(conversion.convert(source, out, {0, 2, 0, 2}), std::invalid_argument) << width << "x" << height;
    }
}
